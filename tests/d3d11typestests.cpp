/*
 * Checks the Direct3D 11 declarations that the build supplies against numbers written out here:
 * interface GUIDs, structure sizes and member offsets, and constant values. The GUID and constant
 * tests walk a local table and tag failures with the row's name, while the layout test states its
 * expectations directly. The tests share no state and create no device, so they can run in any
 * order. They use EXPECT checks, so one mismatch does not hide the ones after it.
 */
#include <windows.h>
#include <d3d11.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

// The same checks run against the Windows SDK's headers in the Windows build,
// so the Linux declarations of Direct3D 11 are held to the documented
// interface identifiers, structure layouts and values.
namespace {

// One table row: id is what the headers report through __uuidof, and expected is the same GUID
// spelled out by hand. The name serves the failure message alone, so a wrong name would mislead a
// reader without failing the test.
struct Identity {
  const char* name;
  GUID id;
  GUID expected;
};

// A wrong identifier would still compile, but QueryInterface selects interfaces by GUID, so the
// error would surface at run time. To cover another interface, add a row whose name, __uuidof
// operand and literal all refer to it.
TEST(D3D11Types, InterfacesCarryTheirDocumentedIdentifiers) {
  const Identity identities[] = {
      {"ID3D11DeviceChild", __uuidof(ID3D11DeviceChild),
       {0x1841e5c8, 0x16b0, 0x489b, {0xbc, 0xc8, 0x44, 0xcf, 0xb0, 0xd5, 0xde, 0xae}}},
      {"ID3D11Resource", __uuidof(ID3D11Resource),
       {0xdc8e63f3, 0xd12b, 0x4952, {0xb4, 0x7b, 0x5e, 0x45, 0x02, 0x6a, 0x86, 0x2d}}},
      {"ID3D11Buffer", __uuidof(ID3D11Buffer),
       {0x48570b85, 0xd1ee, 0x4fcd, {0xa2, 0x50, 0xeb, 0x35, 0x07, 0x22, 0xb0, 0x37}}},
      {"ID3D11Texture2D", __uuidof(ID3D11Texture2D),
       {0x6f15aaf2, 0xd208, 0x4e89, {0x9a, 0xb4, 0x48, 0x95, 0x35, 0xd3, 0x4f, 0x9c}}},
      {"ID3D11View", __uuidof(ID3D11View),
       {0x839d1216, 0xbb2e, 0x412b, {0xb7, 0xf4, 0xa9, 0xdb, 0xeb, 0xe0, 0x8e, 0xd1}}},
      {"ID3D11RenderTargetView", __uuidof(ID3D11RenderTargetView),
       {0xdfdba067, 0x0b8d, 0x4865, {0x87, 0x5b, 0xd7, 0xb4, 0x51, 0x6c, 0xc1, 0x64}}},
      {"ID3D11DepthStencilView", __uuidof(ID3D11DepthStencilView),
       {0x9fdac92a, 0x1876, 0x48c3, {0xaf, 0xad, 0x25, 0xb9, 0x4f, 0x84, 0xa9, 0xb6}}},
      {"ID3D11DepthStencilState", __uuidof(ID3D11DepthStencilState),
       {0x03823efb, 0x8d8f, 0x4e1c, {0x9a, 0xa2, 0xf6, 0x4b, 0xb2, 0xcb, 0xfd, 0xf1}}},
      {"ID3D11RasterizerState", __uuidof(ID3D11RasterizerState),
       {0x9bb4ab81, 0xab1a, 0x4d8f, {0xb5, 0x06, 0xfc, 0x04, 0x20, 0x0b, 0x6e, 0xe7}}},
      {"ID3D11VertexShader", __uuidof(ID3D11VertexShader),
       {0x3b301d64, 0xd678, 0x4289, {0x88, 0x97, 0x22, 0xf8, 0x92, 0x8b, 0x72, 0xf3}}},
      {"ID3D11PixelShader", __uuidof(ID3D11PixelShader),
       {0xea82e40d, 0x51dc, 0x4f33, {0x93, 0xd4, 0xdb, 0x7c, 0x91, 0x25, 0xae, 0x8c}}},
      {"ID3D11InputLayout", __uuidof(ID3D11InputLayout),
       {0xe4819ddc, 0x4cf0, 0x4025, {0xbd, 0x26, 0x5d, 0xe8, 0x2a, 0x3e, 0x07, 0xb7}}},
      {"ID3D11Device", __uuidof(ID3D11Device),
       {0xdb6f6ddb, 0xac77, 0x4e88, {0x82, 0x53, 0x81, 0x9d, 0xf9, 0xbb, 0xf1, 0x40}}},
      {"ID3D11DeviceContext", __uuidof(ID3D11DeviceContext),
       {0xc0bfa96c, 0xe089, 0x44fb, {0x8e, 0xaf, 0x26, 0xf8, 0x79, 0x61, 0x90, 0xda}}},
  };
  for (const Identity& identity : identities) {
    // memcmp yields a bare number, so the trace is what tells which interface failed. It lasts
    // until the end of this iteration.
    SCOPED_TRACE(identity.name);
    // A GUID is 16 bytes (4 + 2 + 2 + 8) with no padding, so comparing raw bytes is exact.
    EXPECT_EQ(0, std::memcmp(&identity.id, &identity.expected, sizeof(GUID)));
  }
}

TEST(D3D11Types, DescriptionsHaveTheirWindowsLayouts) {
  EXPECT_EQ(24u, sizeof(D3D11_BUFFER_DESC));
  EXPECT_EQ(44u, sizeof(D3D11_TEXTURE2D_DESC));
  // Five 4-byte members and the 8-byte sample description come first: 20 + 8 = 28. The offset
  // catches reordered or resized members that leave the total at 44.
  EXPECT_EQ(28u, offsetof(D3D11_TEXTURE2D_DESC, Usage));
  // With 8-byte pointers, one pointer and two 4-byte pitches make 8 + 4 + 4 = 16.
  EXPECT_EQ(2 * sizeof(void*), sizeof(D3D11_SUBRESOURCE_DATA));
  EXPECT_EQ(2 * sizeof(void*), sizeof(D3D11_MAPPED_SUBRESOURCE));
  EXPECT_EQ(sizeof(void*) + 24, sizeof(D3D11_INPUT_ELEMENT_DESC));
  EXPECT_EQ(52u, sizeof(D3D11_DEPTH_STENCIL_DESC));
  // Four 4-byte members precede the two one-byte stencil masks. These end at 18, and two padding
  // bytes align FrontFace at 20. Two 16-byte face descriptions then give 20 + 32 = 52.
  EXPECT_EQ(16u, offsetof(D3D11_DEPTH_STENCIL_DESC, StencilReadMask));
  EXPECT_EQ(20u, offsetof(D3D11_DEPTH_STENCIL_DESC, FrontFace));
  EXPECT_EQ(40u, sizeof(D3D11_RASTERIZER_DESC));
  EXPECT_EQ(24u, sizeof(D3D11_VIEWPORT));
  EXPECT_EQ(20u, sizeof(D3D11_RENDER_TARGET_VIEW_DESC));
  EXPECT_EQ(24u, sizeof(D3D11_DEPTH_STENCIL_VIEW_DESC));
  // Format, dimension and flags take 12 bytes before the union. The render target view has no
  // flags member, hence its total of 20 rather than 24.
  EXPECT_EQ(12u, offsetof(D3D11_DEPTH_STENCIL_VIEW_DESC, Texture2D));
  EXPECT_EQ(8u, sizeof(DXGI_SAMPLE_DESC));
  EXPECT_EQ(8u, sizeof(DXGI_RATIONAL));
}

TEST(D3D11Types, ConstantsHaveTheirDocumentedValues) {
  struct Value {
    const char* name;
    // Both numbers are unsigned 64-bit, so enumerators and macros share one table and 0xffffffff
    // compares without sign trouble.
    unsigned long long value;
    unsigned long long expected;
  };
  const Value values[] = {
      {"D3D11_SDK_VERSION", D3D11_SDK_VERSION, 7},
      {"D3D11_CREATE_DEVICE_DEBUG", D3D11_CREATE_DEVICE_DEBUG, 0x2},
      {"D3D11_APPEND_ALIGNED_ELEMENT", D3D11_APPEND_ALIGNED_ELEMENT, 0xffffffff},
      {"DXGI_FORMAT_R32G32B32A32_FLOAT", DXGI_FORMAT_R32G32B32A32_FLOAT, 2},
      {"DXGI_FORMAT_R32G32B32_FLOAT", DXGI_FORMAT_R32G32B32_FLOAT, 6},
      {"DXGI_FORMAT_R8G8B8A8_UNORM", DXGI_FORMAT_R8G8B8A8_UNORM, 28},
      {"DXGI_FORMAT_D32_FLOAT", DXGI_FORMAT_D32_FLOAT, 40},
      {"DXGI_FORMAT_R32_UINT", DXGI_FORMAT_R32_UINT, 42},
      {"DXGI_FORMAT_D24_UNORM_S8_UINT", DXGI_FORMAT_D24_UNORM_S8_UINT, 45},
      {"DXGI_FORMAT_R16_UINT", DXGI_FORMAT_R16_UINT, 57},
      {"DXGI_FORMAT_B8G8R8A8_UNORM", DXGI_FORMAT_B8G8R8A8_UNORM, 87},
      {"DXGI_FORMAT_BC7_UNORM_SRGB", DXGI_FORMAT_BC7_UNORM_SRGB, 99},
      {"D3D11_USAGE_DYNAMIC", D3D11_USAGE_DYNAMIC, 2},
      {"D3D11_USAGE_STAGING", D3D11_USAGE_STAGING, 3},
      {"D3D11_BIND_CONSTANT_BUFFER", D3D11_BIND_CONSTANT_BUFFER, 0x4},
      {"D3D11_BIND_DEPTH_STENCIL", D3D11_BIND_DEPTH_STENCIL, 0x40},
      {"D3D11_CPU_ACCESS_WRITE", D3D11_CPU_ACCESS_WRITE, 0x10000},
      {"D3D11_CPU_ACCESS_READ", D3D11_CPU_ACCESS_READ, 0x20000},
      {"D3D11_MAP_WRITE_DISCARD", D3D11_MAP_WRITE_DISCARD, 4},
      {"D3D11_CLEAR_STENCIL", D3D11_CLEAR_STENCIL, 0x2},
      {"D3D11_COMPARISON_LESS", D3D11_COMPARISON_LESS, 2},
      {"D3D11_COMPARISON_ALWAYS", D3D11_COMPARISON_ALWAYS, 8},
      {"D3D11_STENCIL_OP_INCR", D3D11_STENCIL_OP_INCR, 7},
      {"D3D11_STENCIL_OP_DECR", D3D11_STENCIL_OP_DECR, 8},
      {"D3D11_FILL_SOLID", D3D11_FILL_SOLID, 3},
      {"D3D11_CULL_BACK", D3D11_CULL_BACK, 3},
      {"D3D11_DSV_DIMENSION_TEXTURE2D", D3D11_DSV_DIMENSION_TEXTURE2D, 3},
      {"D3D11_RTV_DIMENSION_TEXTURE2D", D3D11_RTV_DIMENSION_TEXTURE2D, 4},
      {"D3D11_PRIMITIVE_TOPOLOGY_LINELIST", D3D11_PRIMITIVE_TOPOLOGY_LINELIST, 2},
  };
  for (const Value& value : values) {
    SCOPED_TRACE(value.name);
    EXPECT_EQ(value.expected, value.value);
  }
}

}  // namespace
