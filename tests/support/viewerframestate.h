#pragma once

#include <d3d11.h>
#include <gtest/gtest.h>

#include "pixelcheck.h"

// The Direct3D state the viewer's frames run in, stated once for the tests:
// the Direct3D object's tests check what it builds against it, and the
// conformance fixture renders in it. A frame clears the back buffer to the
// scene's colour and the depth to 1, keeping the stencil.
namespace viewerframe {

constexpr Color ClearColor{0.0f, 0.0f, 0.5f, 1.0f};
constexpr float DepthClear = 1.0f;
constexpr DXGI_FORMAT BackBufferFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
constexpr DXGI_FORMAT DepthFormat = DXGI_FORMAT_D24_UNORM_S8_UINT;
// The stencil reference bound with the depth-stencil state.
constexpr UINT StencilReference = 1;

// One mip level and one sample, default usage, bound as depth-stencil only.
D3D11_TEXTURE2D_DESC DepthBufferDesc(UINT width, UINT height);
D3D11_DEPTH_STENCIL_VIEW_DESC DepthStencilViewDesc();
// Depth LESS, written; the stencil counts depth failures, up on front faces
// and down on back faces.
D3D11_DEPTH_STENCIL_DESC DepthStencilDesc();
// Solid, back faces culled, clockwise front faces, depth clip, no bias.
D3D11_RASTERIZER_DESC RasterizerDesc();
// The whole target, depths 0 to 1.
D3D11_VIEWPORT Viewport(UINT width, UINT height);

}  // namespace viewerframe

// Field by field, naming each field that differs: for
// EXPECT_TRUE(SameDesc(got, viewerframe::RasterizerDesc())).
::testing::AssertionResult SameDesc(const D3D11_TEXTURE2D_DESC& got,
                                    const D3D11_TEXTURE2D_DESC& expected);
::testing::AssertionResult SameDesc(const D3D11_DEPTH_STENCIL_VIEW_DESC& got,
                                    const D3D11_DEPTH_STENCIL_VIEW_DESC& expected);
::testing::AssertionResult SameDesc(const D3D11_DEPTH_STENCIL_DESC& got,
                                    const D3D11_DEPTH_STENCIL_DESC& expected);
::testing::AssertionResult SameDesc(const D3D11_RASTERIZER_DESC& got,
                                    const D3D11_RASTERIZER_DESC& expected);
::testing::AssertionResult SameDesc(const D3D11_VIEWPORT& got, const D3D11_VIEWPORT& expected);
