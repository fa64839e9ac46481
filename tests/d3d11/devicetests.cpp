// The device itself: the feature level it answers, the driver types it
// serves, what it says of formats and features.

#include <ostream>
#include <vector>

#include "d3d11fixture.h"
#include "d3d11implementation.h"

namespace {

// Asks Direct3D 11 devices what they are and what they support, and compares the answers with
// tables of expected values. The feature level and WARP tests create their own devices, since the
// creation call is part of what they check, and both end by expecting the last Reset to give 0.
// The format and feature queries run on the device of the D3D11Test fixture instead. In the
// parameterized tests each table row becomes one test, named by the row's name field.
struct LevelCase {
  const char* name;
  std::vector<D3D_FEATURE_LEVEL> asked;  // empty: none given
  HRESULT result;
  D3D_FEATURE_LEVEL reached;
};

// GoogleTest finds this overload through the namespace of LevelCase, so it has to stay beside the
// type; failures then show the case name instead of raw bytes.
void PrintTo(const LevelCase& c, std::ostream* out) {
  *out << c.name;
}

// Derives from plain TestWithParam, not D3D11Test, because every case creates a device with its
// own list of levels.
class FeatureLevels : public ::testing::TestWithParam<LevelCase> {};

// The first level of the list that the device reaches; without a list,
// the documented default one, which starts at 11_0.
TEST_P(FeatureLevels, AnswerTheFirstTheDeviceReaches) {
  const LevelCase& c = GetParam();
  ComRef<ID3D11Device> device;
  // 0 is no feature level, so a call that succeeds without writing the level fails the comparison
  // below.
  D3D_FEATURE_LEVEL reached = static_cast<D3D_FEATURE_LEVEL>(0);
  // An empty list is passed as a null pointer with a count of 0, which asks for the default
  // levels. The last argument is null, so no context is handed out that would also need releasing.
  const HRESULT hr = D3D11CreateDevice(
      nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, c.asked.empty() ? nullptr : c.asked.data(),
      static_cast<UINT>(c.asked.size()), D3D11_SDK_VERSION, device.Put(), &reached, nullptr);
  ASSERT_EQ(c.result, hr) << HrText(hr);
  // The expected level counts only when creation succeeds; after a failure there is no device to
  // ask.
  if (SUCCEEDED(hr)) {
    EXPECT_EQ(c.reached, reached);
    EXPECT_EQ(c.reached, device->GetFeatureLevel());
    EXPECT_EQ(0u, device.Reset());
  }
}

// From11_1 and From11_0 hold the same two levels in opposite order and expect different answers,
// which shows that the order of the list decides, not the highest level in it.
INSTANTIATE_TEST_SUITE_P(
    D3D11, FeatureLevels,
    ::testing::Values(LevelCase{"Default", {}, S_OK, D3D_FEATURE_LEVEL_11_0},
                      LevelCase{"From11_1",
                                {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0},
                                S_OK,
                                D3D_FEATURE_LEVEL_11_1},
                      LevelCase{"Only11_1", {D3D_FEATURE_LEVEL_11_1}, S_OK, D3D_FEATURE_LEVEL_11_1},
                      LevelCase{"From11_0",
                                {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_11_1},
                                S_OK,
                                D3D_FEATURE_LEVEL_11_0},
                      LevelCase{"From10_1",
                                {D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0},
                                S_OK,
                                D3D_FEATURE_LEVEL_10_1},
                      LevelCase{
                          "From10_0", {D3D_FEATURE_LEVEL_10_0}, S_OK, D3D_FEATURE_LEVEL_10_0}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

// WARP is a device of its own, on the CPU: it draws as any other does.
TEST(D3D11Device, WarpIsADeviceThatClears) {
  ComRef<ID3D11Device> device;
  ComRef<ID3D11DeviceContext> context;
  // The starting value 9_1 differs from the requested 11_0, so the check on it shows that the call
  // wrote the level.
  D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0, reached = D3D_FEATURE_LEVEL_9_1;
  ASSERT_TRUE(
      Succeeded(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, 0, &level, 1,
                                  D3D11_SDK_VERSION, device.Put(), &reached, context.Put())));
  EXPECT_EQ(D3D_FEATURE_LEVEL_11_0, reached);
  // Zeroing the description leaves Usage at D3D11_USAGE_DEFAULT, with no CPU access and no misc
  // flags.
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = 8;
  desc.Height = 4;
  // One level only; 0 would ask for a full mip chain.
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.BindFlags = D3D11_BIND_RENDER_TARGET;
  ComRef<ID3D11Texture2D> target;
  ComRef<ID3D11RenderTargetView> view;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, nullptr, target.Put())));
  ASSERT_TRUE(Succeeded(device->CreateRenderTargetView(target.Get(), nullptr, view.Put())));
  const float green[] = {0, 1, 0, 1};
  context->ClearRenderTargetView(view.Get(), green);
  Image image = ReadColors(device.Get(), context.Get(), target.Get());
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, 8, 4}), Green);
  // The view, texture and context go before the device, because a child still alive can keep a
  // reference to its device and the final count would not be 0.
  view.Reset();
  target.Reset();
  context.Reset();
  EXPECT_EQ(0u, device.Reset());
}

// Bits named in neither mask are left unchecked, so a row states only what matters for its format.
struct FormatCase {
  const char* name;
  DXGI_FORMAT format;
  UINT has;     // bits it must report
  UINT hasNot;  // bits it must not
};

void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << c.name;
}

class FormatSupport : public D3D11Test, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatSupport, SaysWhatAFormatIsFor) {
  const FormatCase& c = GetParam();
  UINT support = 0;
  ASSERT_TRUE(Succeeded(device->CheckFormatSupport(c.format, &support)));
  // A local copy, because the parameter is const. Only R32G32B32A32Uint forbids mip generation, so
  // only its mask changes here, leaving the depth-stencil bit.
  UINT hasNot = c.hasNot;
  if (DxvkGeneratesMipsOfIntegerFormats()) {
    hasNot &= ~UINT(D3D11_FORMAT_SUPPORT_MIP_AUTOGEN);
  }
  // Comparing with the whole mask demands every bit in it; a nonzero result alone would accept a
  // single match.
  EXPECT_EQ(c.has, support & c.has) << std::hex << "support 0x" << support;
  EXPECT_EQ(0u, support & hasNot) << std::hex << "support 0x" << support;
  // The same through CheckFeatureSupport.
  D3D11_FEATURE_DATA_FORMAT_SUPPORT data = {c.format, 0};
  // The structure carries both question and answer: the format goes in as its first field, and the
  // support bits, set to 0 beforehand, come back in the second.
  ASSERT_TRUE(
      Succeeded(device->CheckFeatureSupport(D3D11_FEATURE_FORMAT_SUPPORT, &data, sizeof(data))));
  EXPECT_EQ(support, data.OutFormatSupport);
}

// Shared by the three colour formats below, each of which adds its own bits, such as blending or
// use as a vertex buffer.
constexpr UINT ColorTarget =
    D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_RENDER_TARGET | D3D11_FORMAT_SUPPORT_MIP;

INSTANTIATE_TEST_SUITE_P(
    D3D11, FormatSupport,
    ::testing::Values(
        FormatCase{"R8G8B8A8Unorm", DXGI_FORMAT_R8G8B8A8_UNORM,
                   ColorTarget | D3D11_FORMAT_SUPPORT_BLENDABLE | D3D11_FORMAT_SUPPORT_MIP_AUTOGEN,
                   D3D11_FORMAT_SUPPORT_DEPTH_STENCIL | D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER},
        FormatCase{"B8G8R8A8Unorm", DXGI_FORMAT_B8G8R8A8_UNORM,
                   ColorTarget | D3D11_FORMAT_SUPPORT_BLENDABLE | D3D11_FORMAT_SUPPORT_MIP_AUTOGEN,
                   D3D11_FORMAT_SUPPORT_DEPTH_STENCIL},
        FormatCase{"R32G32B32A32Uint", DXGI_FORMAT_R32G32B32A32_UINT,
                   ColorTarget | D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER,
                   D3D11_FORMAT_SUPPORT_DEPTH_STENCIL | D3D11_FORMAT_SUPPORT_MIP_AUTOGEN},
        FormatCase{"R32G32B32Float", DXGI_FORMAT_R32G32B32_FLOAT,
                   D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER,
                   D3D11_FORMAT_SUPPORT_DEPTH_STENCIL | D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER},
        FormatCase{"R32Uint", DXGI_FORMAT_R32_UINT,
                   D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER | D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER,
                   D3D11_FORMAT_SUPPORT_DEPTH_STENCIL},
        FormatCase{"R16Uint", DXGI_FORMAT_R16_UINT, D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER,
                   D3D11_FORMAT_SUPPORT_DEPTH_STENCIL},
        FormatCase{"D24UnormS8Uint", DXGI_FORMAT_D24_UNORM_S8_UINT,
                   D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_DEPTH_STENCIL,
                   D3D11_FORMAT_SUPPORT_RENDER_TARGET | D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER |
                       D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER},
        FormatCase{"D32Float", DXGI_FORMAT_D32_FLOAT,
                   D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_DEPTH_STENCIL,
                   D3D11_FORMAT_SUPPORT_RENDER_TARGET | D3D11_FORMAT_SUPPORT_BLENDABLE}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// (Wine 8 writes through a null pFormatSupport: that case is the
// platform's own.)
TEST_F(D3D11Test, FormatSupportRefusesAFormatOfNothing) {
  // A nonzero start, so that the final check for 0 proves the refused call cleared the value.
  UINT support = 0xdead;
  if (DxvkSupportsAFormatOfNothing()) {
    // Still nothing a texture or a view could be made of.
    EXPECT_EQ(S_OK, device->CheckFormatSupport(DXGI_FORMAT_UNKNOWN, &support));
    // Only these three bits have to be clear; others may be set.
    EXPECT_EQ(0u, support & (D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_RENDER_TARGET |
                             D3D11_FORMAT_SUPPORT_DEPTH_STENCIL));
    // Leaves before the E_FAIL expectations, which contradict the S_OK accepted in this branch.
    return;
  }
  EXPECT_EQ(E_FAIL, device->CheckFormatSupport(DXGI_FORMAT_UNKNOWN, &support));
  EXPECT_EQ(0u, support);
}

// Each common query answers with its structure's size only, and refuses
// any other size.
TEST_F(D3D11Test, FeatureSupportChecksTheSizeOfEachQuery) {
  D3D11_FEATURE_DATA_THREADING threading = {};
  EXPECT_EQ(S_OK,
            device->CheckFeatureSupport(D3D11_FEATURE_THREADING, &threading, sizeof(threading)));
  // One byte too small, while the doubles query below is tried with four bytes too many, so both
  // directions are covered.
  EXPECT_EQ(E_INVALIDARG, device->CheckFeatureSupport(D3D11_FEATURE_THREADING, &threading,
                                                      sizeof(threading) - 1));
  D3D11_FEATURE_DATA_DOUBLES doubles = {};
  EXPECT_EQ(S_OK, device->CheckFeatureSupport(D3D11_FEATURE_DOUBLES, &doubles, sizeof(doubles)));
  EXPECT_EQ(E_INVALIDARG,
            device->CheckFeatureSupport(D3D11_FEATURE_DOUBLES, &doubles, sizeof(doubles) + 4));
  D3D11_FEATURE_DATA_D3D10_X_HARDWARE_OPTIONS options10 = {};
  EXPECT_EQ(S_OK, device->CheckFeatureSupport(D3D11_FEATURE_D3D10_X_HARDWARE_OPTIONS, &options10,
                                              sizeof(options10)));
  D3D11_FEATURE_DATA_D3D11_OPTIONS options11 = {};
  EXPECT_EQ(S_OK, device->CheckFeatureSupport(D3D11_FEATURE_D3D11_OPTIONS, &options11,
                                              sizeof(options11)));
  // Passes the size of another query's structure, which is smaller than this one: a size valid for
  // one feature must not be accepted for another.
  EXPECT_EQ(E_INVALIDARG, device->CheckFeatureSupport(D3D11_FEATURE_D3D11_OPTIONS, &options11,
                                                      sizeof(threading)));
}

}  // namespace
