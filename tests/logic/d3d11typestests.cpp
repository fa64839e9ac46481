/*
 * Pins down the binary side of the Direct3D 11 and DXGI declarations: interface identifiers,
 * structure sizes and offsets, result codes and constants. No device is created; what the headers
 * declare is set against literals written out here. The identifier, result and constant tests walk
 * a table and trace the name of the entry, so that a failure says which one is wrong. The layout
 * tests state sizes as sums of field widths, with pointer and character sizes left symbolic where
 * they vary. The tests share no state, so a row or line can be added on its own.
 */
#include <windows.h>
#include <d3d11.h>
#include <dxgi.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

// The same checks run against the Windows SDK's headers in the Windows build,
// so the Linux declarations of Direct3D 11 are held to the documented
// interface identifiers, structure layouts and values.
namespace {

// One row of the identifier table. The name is there for the failure trace, as a byte comparison
// of two GUIDs reports no more than a number.
struct Identity {
  const char* name;
  GUID id;
  GUID expected;
};

// QueryInterface finds an interface by this value, so a wrong digit would compile and then ask an
// object for something it does not know.
TEST(D3D11Types, InterfacesCarryTheirDocumentedIdentifiers) {
  // The literals follow the fields of GUID: one 32-bit value, two 16-bit values and eight single
  // bytes. The last two groups of the dashed text form are therefore split into bytes: for
  // ID3D11Device, 8253-819df9bbf140 becomes 0x82, 0x53, 0x81 and so on.
  const Identity identities[] = {
      {"ID3D11DeviceChild",
       __uuidof(ID3D11DeviceChild),
       {0x1841e5c8, 0x16b0, 0x489b, {0xbc, 0xc8, 0x44, 0xcf, 0xb0, 0xd5, 0xde, 0xae}}},
      {"ID3D11Resource",
       __uuidof(ID3D11Resource),
       {0xdc8e63f3, 0xd12b, 0x4952, {0xb4, 0x7b, 0x5e, 0x45, 0x02, 0x6a, 0x86, 0x2d}}},
      {"ID3D11Buffer",
       __uuidof(ID3D11Buffer),
       {0x48570b85, 0xd1ee, 0x4fcd, {0xa2, 0x50, 0xeb, 0x35, 0x07, 0x22, 0xb0, 0x37}}},
      {"ID3D11Texture2D",
       __uuidof(ID3D11Texture2D),
       {0x6f15aaf2, 0xd208, 0x4e89, {0x9a, 0xb4, 0x48, 0x95, 0x35, 0xd3, 0x4f, 0x9c}}},
      {"ID3D11View",
       __uuidof(ID3D11View),
       {0x839d1216, 0xbb2e, 0x412b, {0xb7, 0xf4, 0xa9, 0xdb, 0xeb, 0xe0, 0x8e, 0xd1}}},
      {"ID3D11RenderTargetView",
       __uuidof(ID3D11RenderTargetView),
       {0xdfdba067, 0x0b8d, 0x4865, {0x87, 0x5b, 0xd7, 0xb4, 0x51, 0x6c, 0xc1, 0x64}}},
      {"ID3D11DepthStencilView",
       __uuidof(ID3D11DepthStencilView),
       {0x9fdac92a, 0x1876, 0x48c3, {0xaf, 0xad, 0x25, 0xb9, 0x4f, 0x84, 0xa9, 0xb6}}},
      {"ID3D11DepthStencilState",
       __uuidof(ID3D11DepthStencilState),
       {0x03823efb, 0x8d8f, 0x4e1c, {0x9a, 0xa2, 0xf6, 0x4b, 0xb2, 0xcb, 0xfd, 0xf1}}},
      {"ID3D11RasterizerState",
       __uuidof(ID3D11RasterizerState),
       {0x9bb4ab81, 0xab1a, 0x4d8f, {0xb5, 0x06, 0xfc, 0x04, 0x20, 0x0b, 0x6e, 0xe7}}},
      {"ID3D11VertexShader",
       __uuidof(ID3D11VertexShader),
       {0x3b301d64, 0xd678, 0x4289, {0x88, 0x97, 0x22, 0xf8, 0x92, 0x8b, 0x72, 0xf3}}},
      {"ID3D11PixelShader",
       __uuidof(ID3D11PixelShader),
       {0xea82e40d, 0x51dc, 0x4f33, {0x93, 0xd4, 0xdb, 0x7c, 0x91, 0x25, 0xae, 0x8c}}},
      {"ID3D11InputLayout",
       __uuidof(ID3D11InputLayout),
       {0xe4819ddc, 0x4cf0, 0x4025, {0xbd, 0x26, 0x5d, 0xe8, 0x2a, 0x3e, 0x07, 0xb7}}},
      {"ID3D11Device",
       __uuidof(ID3D11Device),
       {0xdb6f6ddb, 0xac77, 0x4e88, {0x82, 0x53, 0x81, 0x9d, 0xf9, 0xbb, 0xf1, 0x40}}},
      {"ID3D11DeviceContext",
       __uuidof(ID3D11DeviceContext),
       {0xc0bfa96c, 0xe089, 0x44fb, {0x8e, 0xaf, 0x26, 0xf8, 0x79, 0x61, 0x90, 0xda}}},
      {"IDXGIObject",
       __uuidof(IDXGIObject),
       {0xaec22fb8, 0x76f3, 0x4639, {0x9b, 0xe0, 0x28, 0xeb, 0x43, 0xa6, 0x7a, 0x2e}}},
      {"IDXGIDeviceSubObject",
       __uuidof(IDXGIDeviceSubObject),
       {0x3d3e0379, 0xf9de, 0x4d58, {0xbb, 0x6c, 0x18, 0xd6, 0x29, 0x92, 0xf1, 0xa6}}},
      {"IDXGIFactory",
       __uuidof(IDXGIFactory),
       {0x7b7166ec, 0x21c7, 0x44ae, {0xb2, 0x1a, 0xc9, 0xae, 0x32, 0x1a, 0xe3, 0x69}}},
      {"IDXGIAdapter",
       __uuidof(IDXGIAdapter),
       {0x2411e7e1, 0x12ac, 0x4ccf, {0xbd, 0x14, 0x97, 0x98, 0xe8, 0x53, 0x4d, 0xc0}}},
      {"IDXGIOutput",
       __uuidof(IDXGIOutput),
       {0xae02eedb, 0xc735, 0x4690, {0x8d, 0x52, 0x5a, 0x8d, 0xc2, 0x02, 0x13, 0xaa}}},
      {"IDXGISwapChain",
       __uuidof(IDXGISwapChain),
       {0x310d36a0, 0xd2e7, 0x4c0a, {0xaa, 0x04, 0x6a, 0x9d, 0x23, 0xb8, 0x88, 0x6a}}},
      {"IDXGIDevice",
       __uuidof(IDXGIDevice),
       {0x54ec77fa, 0x1377, 0x44e6, {0x8c, 0x32, 0x88, 0xfd, 0x5f, 0x44, 0xc8, 0x4c}}},
  };
  for (const Identity& identity : identities) {
    SCOPED_TRACE(identity.name);
    // A GUID is 16 bytes without padding, so comparing raw bytes compares all of its fields.
    EXPECT_EQ(0, std::memcmp(&identity.id, &identity.expected, sizeof(GUID)));
  }
}

// These structures are passed by address and read at fixed offsets on the other side. A size alone
// would not show two fields of equal width swapped, so some offsets are checked as well.
TEST(D3D11Types, DescriptionsHaveTheirWindowsLayouts) {
  // Six 4-byte fields: 6 * 4 = 24.
  EXPECT_EQ(24u, sizeof(D3D11_BUFFER_DESC));
  // Eleven 4-byte fields, counting the two inside SampleDesc: 11 * 4 = 44. Seven of them come
  // before Usage, which puts it at 28.
  EXPECT_EQ(44u, sizeof(D3D11_TEXTURE2D_DESC));
  EXPECT_EQ(28u, offsetof(D3D11_TEXTURE2D_DESC, Usage));
  // A pointer and two 4-byte values: 8 + 4 + 4 = 16, which equals two pointers when a pointer is 8
  // bytes. The mapped record below has the same shape.
  EXPECT_EQ(2 * sizeof(void*), sizeof(D3D11_SUBRESOURCE_DATA));
  EXPECT_EQ(2 * sizeof(void*), sizeof(D3D11_MAPPED_SUBRESOURCE));
  // The semantic name is a pointer, and six 4-byte fields follow it.
  EXPECT_EQ(sizeof(void*) + 24, sizeof(D3D11_INPUT_ELEMENT_DESC));
  // Four 4-byte fields reach 16. The two one-byte stencil masks take 16 and 17, and two bytes of
  // padding bring FrontFace to 20. With two face records of 16 bytes the total is 20 + 32 = 52.
  EXPECT_EQ(52u, sizeof(D3D11_DEPTH_STENCIL_DESC));
  EXPECT_EQ(16u, offsetof(D3D11_DEPTH_STENCIL_DESC, StencilReadMask));
  EXPECT_EQ(20u, offsetof(D3D11_DEPTH_STENCIL_DESC, FrontFace));
  // Ten 4-byte fields. Several are BOOL, so a one-byte bool in its place would make the structure
  // smaller.
  EXPECT_EQ(40u, sizeof(D3D11_RASTERIZER_DESC));
  EXPECT_EQ(24u, sizeof(D3D11_VIEWPORT));
  // Both view records end in a union whose largest member is 12 bytes. Here two 4-byte fields
  // precede it: 8 + 12 = 20. The depth-stencil record has a third, Flags, so its union starts at
  // 12 and ends at 24.
  EXPECT_EQ(20u, sizeof(D3D11_RENDER_TARGET_VIEW_DESC));
  EXPECT_EQ(24u, sizeof(D3D11_DEPTH_STENCIL_VIEW_DESC));
  EXPECT_EQ(12u, offsetof(D3D11_DEPTH_STENCIL_VIEW_DESC, Texture2D));
  EXPECT_EQ(8u, sizeof(DXGI_SAMPLE_DESC));
  EXPECT_EQ(8u, sizeof(DXGI_RATIONAL));
}

// WCHAR is 4 bytes on Linux and handles are pointers, so the DXGI records
// are compared field by field in those terms.
TEST(D3D11Types, DxgiRecordsHaveTheirWindowsLayouts) {
  // Width and Height take 8 bytes, the refresh rate is a pair of 4-byte numbers, and three 4-byte
  // enumerations follow: 8 + 8 + 12 = 28.
  EXPECT_EQ(28u, sizeof(DXGI_MODE_DESC));
  EXPECT_EQ(8u, offsetof(DXGI_MODE_DESC, RefreshRate));
  EXPECT_EQ(16u, offsetof(DXGI_MODE_DESC, Format));
  EXPECT_EQ(24u, offsetof(DXGI_MODE_DESC, Scaling));
  // The mode record fills the first 28 bytes, and the 8-byte sample record then moves BufferUsage
  // to 36.
  EXPECT_EQ(28u, offsetof(DXGI_SWAP_CHAIN_DESC, SampleDesc));
  EXPECT_EQ(36u, offsetof(DXGI_SWAP_CHAIN_DESC, BufferUsage));
  EXPECT_EQ(40u, offsetof(DXGI_SWAP_CHAIN_DESC, BufferCount));
  // BufferCount ends at 44, but an 8-byte handle starts at a multiple of 8, so 4 bytes of padding
  // put it at 48. Windowed follows the handle, and Flags comes 8 bytes later, after Windowed and
  // SwapEffect.
  EXPECT_EQ(48u, offsetof(DXGI_SWAP_CHAIN_DESC, OutputWindow));
  EXPECT_EQ(48u + sizeof(void*), offsetof(DXGI_SWAP_CHAIN_DESC, Windowed));
  EXPECT_EQ(56u + sizeof(void*), offsetof(DXGI_SWAP_CHAIN_DESC, Flags));
  // The description takes 256 bytes with a 2-byte WCHAR and 512 with a 4-byte one. Four 4-byte ids
  // follow, ending at 272 or 528; both are multiples of 8, so the three SIZE_T memory sizes need
  // no padding before them.
  EXPECT_EQ(128 * sizeof(WCHAR), offsetof(DXGI_ADAPTER_DESC, VendorId));
  EXPECT_EQ(128 * sizeof(WCHAR) + 16, offsetof(DXGI_ADAPTER_DESC, DedicatedVideoMemory));
  EXPECT_EQ(128 * sizeof(WCHAR) + 16 + 3 * sizeof(SIZE_T),
            offsetof(DXGI_ADAPTER_DESC, AdapterLuid));
  EXPECT_EQ(8u, sizeof(LUID));
  // A name of 32 characters, then a rectangle of four 4-byte edges, which accounts for the 16 on
  // the next line.
  EXPECT_EQ(32 * sizeof(WCHAR), offsetof(DXGI_OUTPUT_DESC, DesktopCoordinates));
  EXPECT_EQ(32 * sizeof(WCHAR) + 16, offsetof(DXGI_OUTPUT_DESC, AttachedToDesktop));
}

TEST(D3D11Types, DxgiResultsHaveTheirDocumentedValues) {
  struct Result {
    const char* name;
    HRESULT value;
    // Unsigned, because a failure code such as 0x887A0001 is too large for a signed 32-bit
    // HRESULT.
    ULONG expected;
  };
  const Result results[] = {
      {"DXGI_ERROR_INVALID_CALL", DXGI_ERROR_INVALID_CALL, 0x887A0001},
      {"DXGI_ERROR_NOT_FOUND", DXGI_ERROR_NOT_FOUND, 0x887A0002},
      {"DXGI_ERROR_MORE_DATA", DXGI_ERROR_MORE_DATA, 0x887A0003},
      {"DXGI_ERROR_UNSUPPORTED", DXGI_ERROR_UNSUPPORTED, 0x887A0004},
      {"DXGI_ERROR_DEVICE_REMOVED", DXGI_ERROR_DEVICE_REMOVED, 0x887A0005},
      {"DXGI_ERROR_DEVICE_HUNG", DXGI_ERROR_DEVICE_HUNG, 0x887A0006},
      {"DXGI_ERROR_DEVICE_RESET", DXGI_ERROR_DEVICE_RESET, 0x887A0007},
      {"DXGI_ERROR_WAS_STILL_DRAWING", DXGI_ERROR_WAS_STILL_DRAWING, 0x887A000A},
      {"DXGI_ERROR_DRIVER_INTERNAL_ERROR", DXGI_ERROR_DRIVER_INTERNAL_ERROR, 0x887A0020},
      {"DXGI_ERROR_NOT_CURRENTLY_AVAILABLE", DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, 0x887A0022},
      {"DXGI_STATUS_OCCLUDED", DXGI_STATUS_OCCLUDED, 0x087A0001},
  };
  for (const Result& result : results) {
    SCOPED_TRACE(result.name);
    // Failure codes have the top bit set and are negative as HRESULT, so the cast brings both
    // sides to one type. DXGI_STATUS_OCCLUDED is the row with that bit clear: it counts as
    // success.
    EXPECT_EQ(result.expected, static_cast<ULONG>(result.value));
  }
}

TEST(D3D11Types, ConstantsHaveTheirDocumentedValues) {
  struct Value {
    const char* name;
    // Wide enough for enumerators and macros alike; 0xffffffff stays positive in it.
    unsigned long long value;
    unsigned long long expected;
  };
  // A value deep in an enumeration, such as 99 for DXGI_FORMAT_BC7_UNORM_SRGB, would shift if an
  // earlier entry were dropped from a list numbered by position.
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
      {"DXGI_USAGE_SHADER_INPUT", DXGI_USAGE_SHADER_INPUT, 0x10},
      {"DXGI_USAGE_RENDER_TARGET_OUTPUT", DXGI_USAGE_RENDER_TARGET_OUTPUT, 0x20},
      {"DXGI_USAGE_BACK_BUFFER", DXGI_USAGE_BACK_BUFFER, 0x40},
      {"DXGI_SWAP_EFFECT_DISCARD", DXGI_SWAP_EFFECT_DISCARD, 0},
      {"DXGI_SWAP_EFFECT_SEQUENTIAL", DXGI_SWAP_EFFECT_SEQUENTIAL, 1},
      {"DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL", DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL, 3},
      {"DXGI_SWAP_EFFECT_FLIP_DISCARD", DXGI_SWAP_EFFECT_FLIP_DISCARD, 4},
      {"DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH", DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH, 2},
      {"DXGI_SWAP_CHAIN_FLAG_GDI_COMPATIBLE", DXGI_SWAP_CHAIN_FLAG_GDI_COMPATIBLE, 4},
      {"DXGI_MWA_NO_WINDOW_CHANGES", DXGI_MWA_NO_WINDOW_CHANGES, 1},
      {"DXGI_MWA_NO_ALT_ENTER", DXGI_MWA_NO_ALT_ENTER, 2},
      {"DXGI_MWA_NO_PRINT_SCREEN", DXGI_MWA_NO_PRINT_SCREEN, 4},
      {"DXGI_ENUM_MODES_INTERLACED", DXGI_ENUM_MODES_INTERLACED, 1},
      {"DXGI_ENUM_MODES_SCALING", DXGI_ENUM_MODES_SCALING, 2},
      {"DXGI_PRESENT_TEST", DXGI_PRESENT_TEST, 1},
      {"DXGI_MODE_SCANLINE_ORDER_PROGRESSIVE", DXGI_MODE_SCANLINE_ORDER_PROGRESSIVE, 1},
      {"DXGI_MODE_SCALING_STRETCHED", DXGI_MODE_SCALING_STRETCHED, 2},
      {"DXGI_MODE_ROTATION_IDENTITY", DXGI_MODE_ROTATION_IDENTITY, 1},
      {"DXGI_FORMAT_R8G8B8A8_UNORM_SRGB", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 29},
      {"DXGI_FORMAT_B8G8R8A8_UNORM_SRGB", DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, 91},
  };
  for (const Value& value : values) {
    SCOPED_TRACE(value.name);
    EXPECT_EQ(value.expected, value.value);
  }
}

}  // namespace
