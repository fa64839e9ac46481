/*
 * Fills in the Direct3D descriptions of the viewer's frame and compares such descriptions field by
 * field. The builders return plain structures and create no device objects, so the same values can
 * serve to make state or to check it. Each SameDesc overload feeds its fields through CHECK_FIELD
 * into a FieldDiff, which gathers the differences before Result turns them into one gtest result.
 * A field without a CHECK_FIELD line is not compared.
 */
#include "viewerframestate.h"

#include <sstream>

namespace viewerframe {

D3D11_TEXTURE2D_DESC DepthBufferDesc(UINT width, UINT height) {
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = width;
  desc.Height = height;
  // One level, not 0, which would ask for a full mip chain.
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DepthFormat;
  desc.SampleDesc.Count = 1;
  desc.SampleDesc.Quality = 0;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
  desc.CPUAccessFlags = 0;
  desc.MiscFlags = 0;
  return desc;
}

D3D11_DEPTH_STENCIL_VIEW_DESC DepthStencilViewDesc() {
  D3D11_DEPTH_STENCIL_VIEW_DESC desc = {};
  // The same constant as in DepthBufferDesc, so the view's format matches the buffer's.
  desc.Format = DepthFormat;
  desc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
  desc.Flags = 0;
  desc.Texture2D.MipSlice = 0;
  return desc;
}

D3D11_DEPTH_STENCIL_DESC DepthStencilDesc() {
  D3D11_DEPTH_STENCIL_DESC desc = {};
  desc.DepthEnable = TRUE;
  desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
  // With the depth cleared to 1, a fragment at exactly 1 fails, and of two at equal depth the
  // first drawn stays.
  desc.DepthFunc = D3D11_COMPARISON_LESS;
  desc.StencilEnable = TRUE;
  desc.StencilReadMask = 0xFF;
  desc.StencilWriteMask = 0xFF;
  desc.FrontFace.StencilFailOp = D3D11_STENCIL_OP_KEEP;
  // The function is ALWAYS, so the stencil test itself never fails and only a depth failure
  // changes the count. INCR wraps from 255 to 0. The reference value has no influence on the
  // outcome.
  desc.FrontFace.StencilDepthFailOp = D3D11_STENCIL_OP_INCR;
  desc.FrontFace.StencilPassOp = D3D11_STENCIL_OP_KEEP;
  desc.FrontFace.StencilFunc = D3D11_COMPARISON_ALWAYS;
  desc.BackFace.StencilFailOp = D3D11_STENCIL_OP_KEEP;
  // DECR wraps from 0 to 255. Under RasterizerDesc back faces are culled before they reach this
  // test, so it acts only with another cull mode.
  desc.BackFace.StencilDepthFailOp = D3D11_STENCIL_OP_DECR;
  desc.BackFace.StencilPassOp = D3D11_STENCIL_OP_KEEP;
  desc.BackFace.StencilFunc = D3D11_COMPARISON_ALWAYS;
  return desc;
}

D3D11_RASTERIZER_DESC RasterizerDesc() {
  D3D11_RASTERIZER_DESC desc = {};
  desc.FillMode = D3D11_FILL_SOLID;
  desc.CullMode = D3D11_CULL_BACK;
  desc.FrontCounterClockwise = FALSE;
  desc.DepthBias = 0;
  desc.DepthBiasClamp = 0.0f;
  desc.SlopeScaledDepthBias = 0.0f;
  desc.DepthClipEnable = TRUE;
  desc.ScissorEnable = FALSE;
  desc.MultisampleEnable = FALSE;
  desc.AntialiasedLineEnable = FALSE;
  return desc;
}

D3D11_VIEWPORT Viewport(UINT width, UINT height) {
  D3D11_VIEWPORT viewport = {};
  viewport.TopLeftX = 0.0f;
  viewport.TopLeftY = 0.0f;
  viewport.Width = static_cast<float>(width);
  viewport.Height = static_cast<float>(height);
  viewport.MinDepth = 0.0f;
  viewport.MaxDepth = 1.0f;
  return viewport;
}

}  // namespace viewerframe

namespace {

// Collects the fields that differ, as "name: got a, expected b".
class FieldDiff {
public:
  template <typename T>
  void Check(const char* name, const T& got, const T& expected) {
    // Equality is exact, also for floats such as MinDepth. The unary plus promotes small types to
    // int; without it the UINT8 stencil masks would print as characters, where 0xFF now reads 255.
    if (!(got == expected)) {
      out << "\n  " << name << ": got " << +got << ", expected " << +expected;
    }
  }

  ::testing::AssertionResult Result() const {
    // Only Check writes to the stream, so empty text means no difference.
    if (out.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "Fields differ:" << out.str();
  }

private:
  std::ostringstream out;
};

// Needs variables named got and expected in scope. The argument also becomes the printed name, so
// a nested SampleDesc.Count shows up in full.
#define CHECK_FIELD(diff, field) diff.Check(#field, got.field, expected.field)

}  // namespace

::testing::AssertionResult SameDesc(const D3D11_TEXTURE2D_DESC& got,
                                    const D3D11_TEXTURE2D_DESC& expected) {
  FieldDiff diff;
  CHECK_FIELD(diff, Width);
  CHECK_FIELD(diff, Height);
  CHECK_FIELD(diff, MipLevels);
  CHECK_FIELD(diff, ArraySize);
  CHECK_FIELD(diff, Format);
  CHECK_FIELD(diff, SampleDesc.Count);
  CHECK_FIELD(diff, SampleDesc.Quality);
  CHECK_FIELD(diff, Usage);
  CHECK_FIELD(diff, BindFlags);
  CHECK_FIELD(diff, CPUAccessFlags);
  CHECK_FIELD(diff, MiscFlags);
  return diff.Result();
}

::testing::AssertionResult SameDesc(const D3D11_DEPTH_STENCIL_VIEW_DESC& got,
                                    const D3D11_DEPTH_STENCIL_VIEW_DESC& expected) {
  FieldDiff diff;
  CHECK_FIELD(diff, Format);
  CHECK_FIELD(diff, ViewDimension);
  CHECK_FIELD(diff, Flags);
  // MipSlice lies in a union that ViewDimension selects, so it is a mip level only for a TEXTURE2D
  // view; a different dimension is named by its own check above.
  CHECK_FIELD(diff, Texture2D.MipSlice);
  return diff.Result();
}

::testing::AssertionResult SameDesc(const D3D11_DEPTH_STENCIL_DESC& got,
                                    const D3D11_DEPTH_STENCIL_DESC& expected) {
  FieldDiff diff;
  CHECK_FIELD(diff, DepthEnable);
  CHECK_FIELD(diff, DepthWriteMask);
  CHECK_FIELD(diff, DepthFunc);
  CHECK_FIELD(diff, StencilEnable);
  CHECK_FIELD(diff, StencilReadMask);
  CHECK_FIELD(diff, StencilWriteMask);
  CHECK_FIELD(diff, FrontFace.StencilFailOp);
  CHECK_FIELD(diff, FrontFace.StencilDepthFailOp);
  CHECK_FIELD(diff, FrontFace.StencilPassOp);
  CHECK_FIELD(diff, FrontFace.StencilFunc);
  CHECK_FIELD(diff, BackFace.StencilFailOp);
  CHECK_FIELD(diff, BackFace.StencilDepthFailOp);
  CHECK_FIELD(diff, BackFace.StencilPassOp);
  CHECK_FIELD(diff, BackFace.StencilFunc);
  return diff.Result();
}

::testing::AssertionResult SameDesc(const D3D11_RASTERIZER_DESC& got,
                                    const D3D11_RASTERIZER_DESC& expected) {
  FieldDiff diff;
  CHECK_FIELD(diff, FillMode);
  CHECK_FIELD(diff, CullMode);
  CHECK_FIELD(diff, FrontCounterClockwise);
  CHECK_FIELD(diff, DepthBias);
  CHECK_FIELD(diff, DepthBiasClamp);
  CHECK_FIELD(diff, SlopeScaledDepthBias);
  CHECK_FIELD(diff, DepthClipEnable);
  CHECK_FIELD(diff, ScissorEnable);
  CHECK_FIELD(diff, MultisampleEnable);
  CHECK_FIELD(diff, AntialiasedLineEnable);
  return diff.Result();
}

::testing::AssertionResult SameDesc(const D3D11_VIEWPORT& got, const D3D11_VIEWPORT& expected) {
  FieldDiff diff;
  CHECK_FIELD(diff, TopLeftX);
  CHECK_FIELD(diff, TopLeftY);
  CHECK_FIELD(diff, Width);
  CHECK_FIELD(diff, Height);
  CHECK_FIELD(diff, MinDepth);
  CHECK_FIELD(diff, MaxDepth);
  return diff.Result();
}
