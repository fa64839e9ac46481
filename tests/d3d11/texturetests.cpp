// Textures: formats, mip chains, arrays and cubes, their first contents and
// how they read back, typeless textures seen through typed views, and what
// CreateTexture2D refuses.

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "d3d11fixture.h"
#include "texturecontents.h"
#include "d3d11implementation.h"

namespace {

// One parameter of TextureFormats. The name becomes part of the test's name, so it must be unique
// among the cases and hold only letters, digits and underscores.
struct FormatCase {
  const char* name;
  TexelFormat format;
  UINT bindFlags;
};

// GoogleTest finds this overload by the argument's type and prints the name for a failing
// parameter; without it the struct's raw bytes would be shown.
void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << c.name;
}

class TextureTest : public D3D11Test {
protected:
  // This member hides the free function of the same name, so the call inside needs the leading ::
  // to reach it. The site is handed on so that a failure is reported at the test's line and not
  // here.
  std::vector<Subresource> ReadSubresources(ID3D11Texture2D* texture, const TexelFormat& format,
                                            CallSite site = CallSite::Here()) {
    return ::ReadSubresources(device.Get(), context.Get(), texture, format, site);
  }
};

class TextureFormats : public TextureTest, public ::testing::WithParamInterface<FormatCase> {};

// Every subresource of a full mip chain of a texture array gets its own
// initial data, read from rows SysMemPitch apart (with bytes between them
// that are no texel's), and reads back exactly through a staging copy.
TEST_P(TextureFormats, EverySubresourceReadsBackItsInitialData) {
  const FormatCase& c = GetParam();
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = 16;
  desc.Height = 8;
  desc.MipLevels = 0;  // the full chain: 16x8, 8x4, 4x2, 2x1, 1x1
  desc.ArraySize = 2;
  desc.Format = c.format.format;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = c.bindFlags;
  // Kept apart from desc.MipLevels, which stays 0 in this description: D3D11CalcSubresource
  // multiplies the layer by the mip count, so with 0 both layers would get the same indices and so
  // the same seeds.
  const UINT mips = 5;
  std::vector<Subresource> expected;
  std::vector<std::vector<std::uint8_t>> padded;
  std::vector<D3D11_SUBRESOURCE_DATA> initial;
  for (UINT layer = 0; layer < desc.ArraySize; ++layer) {
    for (UINT mip = 0; mip < mips; ++mip) {
      Subresource s = Pattern(c.format, MipSize(desc.Width, mip), MipSize(desc.Height, mip),
                              D3D11CalcSubresource(mip, layer, mips));
      // A 16-texel row of a 4-byte format has 64 bytes and a pitch of 76. If the pitch were
      // ignored, the 0xcd filler would turn up in the second row read back.
      const UINT pitch = s.rowBytes + 12;
      std::vector<std::uint8_t> rows(std::size_t(pitch) * s.rows, 0xcd);
      for (UINT y = 0; y < s.rows; ++y) {
        std::memcpy(&rows[std::size_t(y) * pitch], &s.bytes[std::size_t(y) * s.rowBytes],
                    s.rowBytes);
      }
      expected.push_back(std::move(s));
      padded.push_back(std::move(rows));
      initial.push_back({padded.back().data(), pitch, 0});
    }
  }
  // The vector moved as it grew: point at the rows where they are now.
  for (std::size_t i = 0; i < initial.size(); ++i) initial[i].pSysMem = padded[i].data();

  ComRef<ID3D11Texture2D> texture;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, initial.data(), texture.Put())));
  D3D11_TEXTURE2D_DESC made;
  texture->GetDesc(&made);
  // A request for 0 mips is answered with the real count in the created texture's description.
  EXPECT_EQ(mips, made.MipLevels);

  const std::vector<Subresource> got = ReadSubresources(texture.Get(), c.format);
  // A failed read gives an empty list, so the sizes must agree before the loop indexes both.
  ASSERT_EQ(expected.size(), got.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ("", FirstDifference(expected[i], got[i])) << "subresource " << i;
  }
}

// Block-compressed formats are used with Sampled alone, as Direct3D refuses them as render
// targets; TextureRefusals checks that.
const UINT Sampled = D3D11_BIND_SHADER_RESOURCE;
const UINT Drawn = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;

// The two numbers are the bytes of a texel or block and the block's side in texels. For BC1 the 16
// x 8 mip is 4 blocks by 2, so 2 rows of 32 bytes, and the 1 x 1 mip still takes a whole block of
// 8 bytes. Copies move raw bits without conversion, so the sRGB and typeless formats can be
// compared as plain bytes too.
const FormatCase FormatCases[] = {
    {"R8G8B8A8_UNORM", {DXGI_FORMAT_R8G8B8A8_UNORM, 4, 1, TexelFormat::Bytes}, Sampled},
    {"R8G8B8A8_UNORM_RenderTarget", {DXGI_FORMAT_R8G8B8A8_UNORM, 4, 1, TexelFormat::Bytes}, Drawn},
    {"R8G8B8A8_UNORM_SRGB", {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 4, 1, TexelFormat::Bytes}, Sampled},
    {"R8G8B8A8_TYPELESS", {DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, 1, TexelFormat::Bytes}, Drawn},
    {"B8G8R8A8_UNORM", {DXGI_FORMAT_B8G8R8A8_UNORM, 4, 1, TexelFormat::Bytes}, Sampled},
    {"B8G8R8A8_UNORM_RenderTarget", {DXGI_FORMAT_B8G8R8A8_UNORM, 4, 1, TexelFormat::Bytes}, Drawn},
    {"B8G8R8A8_UNORM_SRGB", {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, 4, 1, TexelFormat::Bytes}, Sampled},
    {"R8_UNORM", {DXGI_FORMAT_R8_UNORM, 1, 1, TexelFormat::Bytes}, Sampled},
    {"R8G8_UNORM", {DXGI_FORMAT_R8G8_UNORM, 2, 1, TexelFormat::Bytes}, Drawn},
    {"R16G16B16A16_FLOAT", {DXGI_FORMAT_R16G16B16A16_FLOAT, 8, 1, TexelFormat::Float16}, Drawn},
    {"R32_FLOAT", {DXGI_FORMAT_R32_FLOAT, 4, 1, TexelFormat::Float32}, Sampled},
    {"R32G32B32A32_FLOAT", {DXGI_FORMAT_R32G32B32A32_FLOAT, 16, 1, TexelFormat::Float32}, Drawn},
    {"BC1_UNORM", {DXGI_FORMAT_BC1_UNORM, 8, 4, TexelFormat::Bytes}, Sampled},
    {"BC1_UNORM_SRGB", {DXGI_FORMAT_BC1_UNORM_SRGB, 8, 4, TexelFormat::Bytes}, Sampled},
    {"BC2_UNORM", {DXGI_FORMAT_BC2_UNORM, 16, 4, TexelFormat::Bytes}, Sampled},
    {"BC2_UNORM_SRGB", {DXGI_FORMAT_BC2_UNORM_SRGB, 16, 4, TexelFormat::Bytes}, Sampled},
    {"BC3_UNORM", {DXGI_FORMAT_BC3_UNORM, 16, 4, TexelFormat::Bytes}, Sampled},
    {"BC3_UNORM_SRGB", {DXGI_FORMAT_BC3_UNORM_SRGB, 16, 4, TexelFormat::Bytes}, Sampled},
    {"BC3_TYPELESS", {DXGI_FORMAT_BC3_TYPELESS, 16, 4, TexelFormat::Bytes}, Sampled},
};

INSTANTIATE_TEST_SUITE_P(D3D11, TextureFormats, ::testing::ValuesIn(FormatCases),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                           return std::string(info.param.name);
                         });

// A cube map (and an array of two) counts its subresources face by face,
// each face a full mip chain: D3D11CalcSubresource finds each one's data.
TEST_F(TextureTest, CubeFacesAreArraySlicesOfFullMipChains) {
  const TexelFormat& c = Rgba8;
  // Six faces make one cube and twelve an array of two; the trace adds the number to a failure's
  // message.
  for (const UINT faces : {6u, 12u}) {
    SCOPED_TRACE(faces);
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = 4;
    desc.Height = 4;
    desc.MipLevels = 0;
    desc.ArraySize = faces;
    desc.Format = c.format;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    desc.MiscFlags = D3D11_RESOURCE_MISC_TEXTURECUBE;
    // The full chain of a 4 x 4 face: 4 x 4, 2 x 2 and 1 x 1.
    const UINT mips = 3;
    // Both lists have their full size from the start, so the elements stay in place and the
    // pointers stored in initial remain valid. They are filled by index and not by appending: face
    // 1, mip 2 lands at 2 + 1 * 3 = 5.
    std::vector<Subresource> expected(faces * mips);
    std::vector<D3D11_SUBRESOURCE_DATA> initial(faces * mips);
    for (UINT face = 0; face < faces; ++face) {
      for (UINT mip = 0; mip < mips; ++mip) {
        const UINT index = D3D11CalcSubresource(mip, face, mips);
        expected[index] = Pattern(c, MipSize(4, mip), MipSize(4, mip), index);
        initial[index] = {expected[index].bytes.data(), expected[index].rowBytes, 0};
      }
    }
    ComRef<ID3D11Texture2D> texture;
    ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, initial.data(), texture.Put())));
    D3D11_TEXTURE2D_DESC made;
    texture->GetDesc(&made);
    EXPECT_EQ(mips, made.MipLevels);
    EXPECT_EQ(UINT(D3D11_RESOURCE_MISC_TEXTURECUBE), made.MiscFlags);
    // The staging copy is made without the cube flag, so the faces come back as ordinary array
    // slices in the same order.
    const std::vector<Subresource> got = ReadSubresources(texture.Get(), c);
    ASSERT_EQ(expected.size(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ("", FirstDifference(expected[i], got[i])) << "subresource " << i;
    }
  }
}

// Typeless textures drawn into through typed views read back what was
// drawn: a colour one through a UNORM render-target view, depth ones
// through depth-stencil views of their depth form.
struct TypelessCase {
  const char* name;
  DXGI_FORMAT texture;  // typeless
  DXGI_FORMAT view;     // the render-target or depth-stencil view's
  // Chooses the kind of view, the bind flag and the clear call; clearFlags is not used when this
  // is false.
  bool depth;
  UINT clearFlags;  // of a depth view: cleared to depth 0.25 (1 with a stencil) and stencil 0x5a
  // A function and not a value, because the depth and stencil case has to ask at run time which
  // implementation it runs on.
  std::uint32_t (*expected)();  // every texel, as read back
};

void PrintTo(const TypelessCase& c, std::ostream* out) {
  *out << c.name;
}

class TypelessTextures : public TextureTest, public ::testing::WithParamInterface<TypelessCase> {};

// Nothing is drawn with a shader: a clear through the typed view is enough to make the view's
// format decide the bits stored. They are then read through a staging texture that is still
// typeless, so no conversion hides them.
TEST_P(TypelessTextures, TakeTheirViewsType) {
  const TypelessCase& c = GetParam();
  D3D11_TEXTURE2D_DESC desc = TextureDesc(
      c.texture, 4, 2, 1, 1,
      (c.depth ? D3D11_BIND_DEPTH_STENCIL : D3D11_BIND_RENDER_TARGET) | D3D11_BIND_SHADER_RESOURCE);
  ComRef<ID3D11Texture2D> texture;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, nullptr, texture.Put())));
  if (c.depth) {
    D3D11_DEPTH_STENCIL_VIEW_DESC viewDesc = {};
    viewDesc.Format = c.view;
    viewDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    ComRef<ID3D11DepthStencilView> view;
    ASSERT_TRUE(Succeeded(device->CreateDepthStencilView(texture.Get(), &viewDesc, view.Put())));
    // With a stencil the depth has 24 bits, and 1.0 is exactly 0xffffff, whereas 0.25 would fall
    // between two steps (4194303.75) and depend on rounding. As a 32-bit float 0.25 is exact. The
    // stencil value has no effect unless the stencil flag is set.
    context->ClearDepthStencilView(view.Get(), c.clearFlags,
                                   c.clearFlags & D3D11_CLEAR_STENCIL ? 1.0f : 0.25f, 0x5a);
  } else {
    D3D11_RENDER_TARGET_VIEW_DESC viewDesc = {};
    viewDesc.Format = c.view;
    viewDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    ComRef<ID3D11RenderTargetView> view;
    ASSERT_TRUE(Succeeded(device->CreateRenderTargetView(texture.Get(), &viewDesc, view.Put())));
    // Each channel is a whole 8-bit step, 0.2 * 255 = 51 and 0.6 * 255 = 153, so the expected
    // texel does not depend on how the implementation rounds.
    const float rgba[4] = {1.0f, 0.0f, 0.2f, 0.6f};
    context->ClearRenderTargetView(view.Get(), rgba);
  }
  // The texel size of 4 bytes holds for each of the typeless formats listed below; a case with
  // another size would need its own.
  const std::vector<Subresource> got =
      ReadSubresources(texture.Get(), {c.texture, 4, 1, TexelFormat::Bytes});
  ASSERT_EQ(1u, got.size());
  const std::uint32_t expected = c.expected();
  for (std::size_t i = 0; i < got[0].bytes.size(); i += 4) {
    std::uint32_t texel = 0;
    std::memcpy(&texel, &got[0].bytes[i], 4);
    // A clear gives all texels the same value, so the first wrong one ends the test instead of
    // repeating the message for the other texels.
    ASSERT_EQ(expected, texel) << std::hex << "texel " << i / 4;
  }
}

// The expected values are the texel's four bytes as one little-endian number. The float 0.25 is 2
// to the power -2, so its exponent field is 125 and its bits are 0x3e800000. Stencil 0x5a above a
// depth of 0xffffff gives 0x5affffff; with the depth on top it is 0xffffff5a.
INSTANTIATE_TEST_SUITE_P(
    D3D11, TypelessTextures,
    ::testing::Values(
        // (255, 0, 51, 153), red in the low byte.
        TypelessCase{"ColourThroughAUnormView", DXGI_FORMAT_R8G8B8A8_TYPELESS,
                     DXGI_FORMAT_R8G8B8A8_UNORM, false, 0, [] { return 0x993300ffu; }},
        // 0.25f.
        TypelessCase{"DepthThroughAD32View", DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_D32_FLOAT, true,
                     D3D11_CLEAR_DEPTH, [] { return 0x3e800000u; }},
        // Depth in the low 24 bits, stencil in the high 8; Wine's own d3d11
        // gives them the other way round (see depthstenciltests.cpp).
        TypelessCase{"DepthAndStencilThroughAD24S8View", DXGI_FORMAT_R24G8_TYPELESS,
                     DXGI_FORMAT_D24_UNORM_S8_UINT, true, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL,
                     [] { return WineD3D11MapsD24S8DepthHigh() ? 0xffffff5au : 0x5affffffu; }}),
    [](const ::testing::TestParamInfo<TypelessCase>& info) { return info.param.name; });

// One way to spoil a valid description. The change is applied to a description that has just been
// accepted, so a case should alter only what makes it invalid.
struct RefusedTexture {
  const char* name;
  void (*change)(D3D11_TEXTURE2D_DESC& desc);
  bool (*madeAnyway)();  // an implementation's quirk that makes it, or null
};

void PrintTo(const RefusedTexture& c, std::ostream* out) {
  *out << c.name;
}

class TextureRefusals : public TextureTest, public ::testing::WithParamInterface<RefusedTexture> {};

// Descriptions Direct3D refuses as invalid, each one change from a valid
// sampled texture; nothing is made.
TEST_P(TextureRefusals, AnInvalidDescriptionMakesNothing) {
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = 8;
  desc.Height = 8;
  desc.MipLevels = 1;
  // Six slices suit a plain array and a cube alike, so a cube case has just its flag and its face
  // count to set.
  desc.ArraySize = 6;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  ID3D11Texture2D* texture = nullptr;
  // Making the unchanged texture first shows that a later refusal comes from the change and not
  // from the base description or the device.
  ASSERT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, &texture));
  texture->Release();
  // Cleared so that the null check at the end tells whether the refused call stored a texture.
  texture = nullptr;
  GetParam().change(desc);
  // Where an implementation is known to accept the description, success is expected and not merely
  // tolerated, so the test fails once the quirk is gone and the exception can be dropped. The
  // pointer is tested before the call because most cases have no quirk.
  if (GetParam().madeAnyway && GetParam().madeAnyway()) {
    EXPECT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, &texture));
    if (texture != nullptr) texture->Release();
    return;
  }
  EXPECT_EQ(E_INVALIDARG, device->CreateTexture2D(&desc, nullptr, &texture));
  EXPECT_EQ(nullptr, texture);
}

const RefusedTexture RefusedTextures[] = {
    {"CubeOfFourFaces",
     [](D3D11_TEXTURE2D_DESC& d) {
       // A cube needs a multiple of six slices, which four is not.
       d.ArraySize = 4;
       d.MiscFlags = D3D11_RESOURCE_MISC_TEXTURECUBE;
     },
     DxvkMakesTexturesOfInvalidShapes},
    {"GeneratedMipsNotDrawnInto",
     [](D3D11_TEXTURE2D_DESC& d) { d.MiscFlags = D3D11_RESOURCE_MISC_GENERATE_MIPS; }, nullptr},
    {"GeneratedMipsOfAnIntegerFormat",
     [](D3D11_TEXTURE2D_DESC& d) {
       // The render-target flag that mip generation demands is given as well, so the integer
       // format, which cannot be filtered, is all that is left to refuse.
       d.Format = DXGI_FORMAT_R8G8B8A8_UINT;
       d.BindFlags |= D3D11_BIND_RENDER_TARGET;
       d.MiscFlags = D3D11_RESOURCE_MISC_GENERATE_MIPS;
     },
     [] {
       return WineD3D11MakesGeneratedMipsOfIntegerFormats() || DxvkGeneratesMipsOfIntegerFormats();
     }},
    {"BlockCompressedRenderTarget",
     [](D3D11_TEXTURE2D_DESC& d) {
       d.Format = DXGI_FORMAT_BC1_UNORM;
       d.BindFlags |= D3D11_BIND_RENDER_TARGET;
     },
     nullptr},
    {"BlockCompressedOfSixTexels",
     [](D3D11_TEXTURE2D_DESC& d) {
       // The top mip of a block-compressed texture must measure whole blocks: a width of 6 is one
       // and a half, while the height of 8 stays valid.
       d.Format = DXGI_FORMAT_BC3_UNORM;
       d.Width = 6;
     },
     DxvkMakesTexturesOfInvalidShapes},
};

INSTANTIATE_TEST_SUITE_P(D3D11, TextureRefusals, ::testing::ValuesIn(RefusedTextures),
                         [](const ::testing::TestParamInfo<RefusedTexture>& info) {
                           return std::string(info.param.name);
                         });

// A view of a typeless texture must give the type, and one of a typed
// texture must keep it.
TEST_F(TextureTest, ViewsOfTypelessTexturesNameATypedFormatOfTheirFamily) {
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = 4;
  desc.Height = 4;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_TYPELESS;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
  ComRef<ID3D11Texture2D> texture;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, nullptr, texture.Put())));
  // A plain pointer, so that the test can see whether a refused call left it null. It is released
  // and cleared between the attempts, otherwise the check at the end could see a view from an
  // earlier one.
  ID3D11RenderTargetView* view = nullptr;
  // A null view description takes over the texture's own format, which here is typeless and so
  // names no type for the view.
  EXPECT_EQ(DxvkMakesUntypedViewsOfTypelessTextures() ? S_OK : E_INVALIDARG,
            device->CreateRenderTargetView(texture.Get(), nullptr, &view));
  if (view != nullptr) view->Release();
  view = nullptr;
  D3D11_RENDER_TARGET_VIEW_DESC viewDesc = {};
  viewDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
  // UINT has the same four 8-bit channels as the typeless texture, so this view is accepted. The
  // same description is then used on a UNORM texture, where only the texture's type differs in a
  // way that matters.
  viewDesc.Format = DXGI_FORMAT_R8G8B8A8_UINT;
  EXPECT_EQ(S_OK, device->CreateRenderTargetView(texture.Get(), &viewDesc, &view));
  if (view != nullptr) view->Release();
  view = nullptr;
  // renderTarget is R8G8B8A8_UNORM: a typed texture's view keeps its type.
  EXPECT_EQ(E_INVALIDARG, device->CreateRenderTargetView(renderTarget.Get(), &viewDesc, &view));
  EXPECT_EQ(nullptr, view);
}

}  // namespace
