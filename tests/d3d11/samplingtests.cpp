// Textures read by shaders: sampler filters and address modes from a table,
// levels of detail, views of mips and array slices, both stages' slots, the
// default sampler and empty slots, changes between draws of one rendering,
// and what is bound after the program released it.

#include <ostream>
#include <vector>

#include "d3d11implementation.h"
#include "texturefixture.h"

namespace {

// Draws textured quads and compares the pixels read back with colours worked out by hand. A
// typical test makes a small texture of plain colours, binds its view and a sampler to the pixel
// stage, clears the target, draws and checks. Bindings stay on the context until replaced, so the
// order of binds and draws decides what each quad shows. Tables cover address modes, filters,
// anisotropy, cubes, levels of detail and refused views; the remaining tests look at slots,
// lifetimes and descriptions.
constexpr std::uint32_t RedTexel = Texel(255, 0, 0);
constexpr std::uint32_t GreenTexel = Texel(0, 255, 0);
constexpr std::uint32_t BlueTexel = Texel(0, 0, 255);
constexpr std::uint32_t WhiteTexel = Texel(255, 255, 255);
// Colours as floats from 0 to 1, for comparing with pixels; the Texel values above are packed
// bytes for filling textures.
constexpr Color Blue{0, 0, 1, 1};
constexpr Color Transparent{0, 0, 0, 0};
constexpr NdcRect Whole{-1, -1, 1, 1};

// The pixel columns at the centres of six equal columns of the target.
constexpr UINT SixthCentres[6] = {5, 16, 26, 37, 48, 58};

// Gives the tests without a table a suite name of their own; the set-up comes from TexturedTest.
class Textures : public TexturedTest {};

// Point sampling puts each texel of a 2 x 2 texture on its own quarter.
TEST_F(Textures, PointSamplingMapsEachTexelOntoItsQuarter) {
  ComRef<ID3D11Texture2D> texture;
  ComRef<ID3D11ShaderResourceView> view;
  // Texels are listed row by row from the top, so red and green form the upper row. The checks
  // below would catch a picture flipped either way.
  ASSERT_NO_FATAL_FAILURE(
      MakeTexture(2, 2, {RedTexel, GreenTexel, BlueTexel, WhiteTexel}, texture, &view));
  ComRef<ID3D11SamplerState> sampler;
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, sampler));
  ID3D11ShaderResourceView* views[] = {view.Get()};
  ID3D11SamplerState* samplers[] = {sampler.Get()};
  context->PSSetShaderResources(0, 1, views);
  context->PSSetSamplers(0, 1, samplers);
  Clear(Black);
  ASSERT_NO_FATAL_FAILURE(DrawQuad(Whole));
  Image image = ReadBack();
  // Each texel covers 32 x 24 pixels. Point sampling gives no blend at the seams, so the quarters
  // are checked right up to their edges.
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height / 2}), Red);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height / 2}), Green);
  EXPECT_RECT_COLOR(image, (PixelRect{0, Height / 2, Width / 2, Height}), Blue);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, Height / 2, Width, Height}), White);
}

struct AddressCase {
  const char* name;
  D3D11_TEXTURE_ADDRESS_MODE mode;
  // Matters to the border mode alone; the other cases pass Transparent, which none of them expects
  // to see.
  Color border;
  // Each column is half a unit of u, which is one texel of the two: their centres lie at -0.75,
  // -0.25, 0.25, 0.75, 1.25 and 1.75.
  Color columns[6];  // u from -1 to 2 in sixths
};

void PrintTo(const AddressCase& c, std::ostream* out) {
  *out << c.name;
}

class AddressModes : public TexturedTest, public ::testing::WithParamInterface<AddressCase> {};

// A red-then-blue texture drawn with u from -1 to 2, point sampled.
TEST_P(AddressModes, PlaceTheTextureOutsideZeroToOneAsTheModeSays) {
  const AddressCase& c = GetParam();
  ComRef<ID3D11Texture2D> texture;
  ComRef<ID3D11ShaderResourceView> view;
  ASSERT_NO_FATAL_FAILURE(MakeTexture(2, 1, {RedTexel, BlueTexel}, texture, &view));
  ComRef<ID3D11SamplerState> sampler;
  ASSERT_NO_FATAL_FAILURE(MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, c.mode, sampler, c.border));
  ID3D11ShaderResourceView* views[] = {view.Get()};
  ID3D11SamplerState* samplers[] = {sampler.Get()};
  context->PSSetShaderResources(0, 1, views);
  context->PSSetSamplers(0, 1, samplers);
  // No case expects yellow, so a column the quad failed to cover cannot pass.
  Clear(Yellow);
  // The numbers are u and v at one corner, then at the opposite one: u runs from -1 to 2 while v
  // keeps to 0 to 1, so just the U mode is put to the test.
  ASSERT_NO_FATAL_FAILURE(DrawQuad(Whole, -1, 0, 2, 1));
  Image image = ReadBack();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("column " + std::to_string(i));
    EXPECT_PIXEL_COLOR(image, SixthCentres[i], Height / 2, c.columns[i]);
  }
}

// Neither black nor white, so a sampler that could choose only among such borders would fail this
// case.
constexpr Color GreenBorder{0, 1, 0, 1};

// Mirror reads u = -0.75 at 0.75, blue, and u = 1.75 at 0.25, red. MirrorOnce also reflects about
// 0, so its first two columns agree with Mirror's, but beyond 1 it clamps: 1.75 reads the last
// texel, blue, where Mirror has turned back to red.
INSTANTIATE_TEST_SUITE_P(
    D3D11, AddressModes,
    ::testing::Values(
        AddressCase{
            "Wrap", D3D11_TEXTURE_ADDRESS_WRAP, Transparent, {Red, Blue, Red, Blue, Red, Blue}},
        AddressCase{
            "Mirror", D3D11_TEXTURE_ADDRESS_MIRROR, Transparent, {Blue, Red, Red, Blue, Blue, Red}},
        AddressCase{
            "Clamp", D3D11_TEXTURE_ADDRESS_CLAMP, Transparent, {Red, Red, Red, Blue, Blue, Blue}},
        AddressCase{"BorderWhite",
                    D3D11_TEXTURE_ADDRESS_BORDER,
                    White,
                    {White, White, Red, Blue, White, White}},
        AddressCase{"BorderTransparentBlack",
                    D3D11_TEXTURE_ADDRESS_BORDER,
                    Transparent,
                    {Transparent, Transparent, Red, Blue, Transparent, Transparent}},
        AddressCase{"BorderOfItsOwnColour",
                    D3D11_TEXTURE_ADDRESS_BORDER,
                    GreenBorder,
                    {GreenBorder, GreenBorder, Red, Blue, GreenBorder, GreenBorder}},
        AddressCase{"MirrorOnce",
                    D3D11_TEXTURE_ADDRESS_MIRROR_ONCE,
                    Transparent,
                    {Blue, Red, Red, Blue, Blue, Blue}}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

// A red-then-blue texture over the whole target: linear filtering mixes
// the two in the middle and keeps each pure past its texel's centre; point
// filtering keeps each texel whole.
struct FilterCase {
  const char* name;
  D3D11_FILTER filter;
  // Shows that a null sampler takes the bound one away, rather than leaving it in effect.
  bool thenUnbound;  // the sampler bound, then a null one in its slot
  bool linear;       // what the draw shows
};

void PrintTo(const FilterCase& c, std::ostream* out) {
  *out << c.name;
}

class Filtering : public TexturedTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filtering, MixesNeighbouringTexelsOnlyWhenLinear) {
  const FilterCase& c = GetParam();
  ComRef<ID3D11Texture2D> texture;
  ComRef<ID3D11ShaderResourceView> view;
  ASSERT_NO_FATAL_FAILURE(MakeTexture(2, 1, {RedTexel, BlueTexel}, texture, &view));
  ID3D11ShaderResourceView* views[] = {view.Get()};
  context->PSSetShaderResources(0, 1, views);
  ComRef<ID3D11SamplerState> sampler;
  // The sampler to be unbound wraps and, in its case, filters by point, both unlike the default.
  // If it stayed in effect, the middle would show no mix; if the default wrapped, the outer edges
  // would blend red with blue.
  ASSERT_NO_FATAL_FAILURE(MakeSampler(
      c.filter, c.thenUnbound ? D3D11_TEXTURE_ADDRESS_WRAP : D3D11_TEXTURE_ADDRESS_CLAMP, sampler));
  ID3D11SamplerState* samplers[] = {sampler.Get()};
  context->PSSetSamplers(0, 1, samplers);
  if (c.thenUnbound) {
    ID3D11SamplerState* none[] = {nullptr};
    context->PSSetSamplers(0, 1, none);
  }
  Clear(Yellow);
  ASSERT_NO_FATAL_FAILURE(DrawQuad(Whole));
  Image image = ReadBack();
  // The texel centres lie at u 0.25 and 0.75, pixels 16 and 48. Outside them a clamped linear
  // filter has a single colour to mix, so these two rectangles hold for both kinds of filter.
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, 15, Height}), Red);
  EXPECT_RECT_COLOR(image, (PixelRect{49, 0, Width, Height}), Blue);
  if (c.linear) {
    // The pixel centres 31.5 and 32.5 give blue a weight of 15.5/32 and 16.5/32, just off an even
    // mix, hence the tolerance.
    CheckRect(__FILE__, __LINE__, image, PixelRect{31, 0, 33, Height}, {0.5f, 0, 0.5f, 1}, 8);
  } else {
    // A point filter switches texels at pixel 32 exactly, so the stretch a linear one would blend
    // has to be pure here.
    EXPECT_RECT_COLOR(image, (PixelRect{16, 0, 32, Height}), Red);
    EXPECT_RECT_COLOR(image, (PixelRect{32, 0, 48, Height}), Blue);
  }
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, Filtering,
    ::testing::Values(FilterCase{"Linear", D3D11_FILTER_MIN_MAG_MIP_LINEAR, false, true},
                      FilterCase{"Point", D3D11_FILTER_MIN_MAG_MIP_POINT, false, false},
                      // Magnified, minification's setting does not matter.
                      FilterCase{"PointMagnificationOfALinearMinification",
                                 D3D11_FILTER_MIN_LINEAR_MAG_MIP_POINT, false, false},
                      // Where no sampler is bound the default one samples:
                      // linear and clamped.
                      FilterCase{"NoSamplerIsTheDefaultLinearOne", D3D11_FILTER_MIN_MAG_MIP_POINT,
                                 true, true}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

// A 256 x 48 texture over the 64 x 48 target: 4 texels a pixel across, 1
// down. Its mips are red, green and blue. An isotropic filter takes the
// level of detail from the larger step (mip 2); an anisotropic one takes
// up to MaxAnisotropy samples along it and the level from the step those
// cover: mip 0 where it may take well over 4 (how it approximates the
// level near the limit is the implementation's).
struct AnisotropyCase {
  const char* name;
  D3D11_FILTER filter;
  // Read by the anisotropic filter alone: the trilinear case also sets 16, and must still behave
  // as if it had one sample.
  UINT maxAnisotropy;
  Color expected;
};

void PrintTo(const AnisotropyCase& c, std::ostream* out) {
  *out << c.name;
}

class Anisotropy : public TexturedTest, public ::testing::WithParamInterface<AnisotropyCase> {};

TEST_P(Anisotropy, TakesTheLevelOfDetailFromTheShorterStepOfTheFootprint) {
  const AnisotropyCase& c = GetParam();
  // The mips follow one another in a single list, largest first: 12288 texels of 256 x 48, then
  // 3072 and 768. The counts must match the mip sizes, or colours would slip into the wrong level.
  std::vector<std::uint32_t> texels(256 * 48, RedTexel);
  texels.insert(texels.end(), 128 * 24, GreenTexel);
  texels.insert(texels.end(), 64 * 12, BlueTexel);
  ComRef<ID3D11Texture2D> texture;
  ComRef<ID3D11ShaderResourceView> view;
  ASSERT_NO_FATAL_FAILURE(MakeTexture(256, 48, texels, texture, &view, 3));
  D3D11_SAMPLER_DESC desc = {};
  desc.Filter = c.filter;
  desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  desc.MaxAnisotropy = c.maxAnisotropy;
  desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
  // The description starts zeroed, and a MaxLOD left at 0 would hold each case to mip 0 and make
  // it red.
  desc.MaxLOD = D3D11_FLOAT32_MAX;
  ComRef<ID3D11SamplerState> sampler;
  ASSERT_TRUE(Succeeded(device->CreateSamplerState(&desc, sampler.Put())));
  ID3D11ShaderResourceView* views[] = {view.Get()};
  ID3D11SamplerState* samplers[] = {sampler.Get()};
  context->PSSetShaderResources(0, 1, views);
  context->PSSetSamplers(0, 1, samplers);
  Clear(Black);
  ASSERT_NO_FATAL_FAILURE(DrawQuad(Whole));
  // Leaves out a margin of 4 pixels, where a wide footprint meets the clamped edge, and allows a
  // small tolerance for filtering.
  CheckRect(__FILE__, __LINE__, ReadBack(), PixelRect{4, 4, Width - 4, Height - 4}, c.expected, 8);
}

// With one sample the step of 4 texels counts in full, and log2(4) = 2 selects the blue mip.
// Sixteen samples can span the ratio of 4 to 1, so the step of 1 texel down decides, and log2(1) =
// 0 selects red.
INSTANTIATE_TEST_SUITE_P(
    D3D11, Anisotropy,
    ::testing::Values(AnisotropyCase{"TrilinearTakesTheLongerStep", D3D11_FILTER_MIN_MAG_MIP_LINEAR,
                                     16, Blue},
                      AnisotropyCase{"OneSampleIsTrilinear", D3D11_FILTER_ANISOTROPIC, 1, Blue},
                      AnisotropyCase{"SixteenSamplesCoverIt", D3D11_FILTER_ANISOTROPIC, 16, Red}),
    [](const ::testing::TestParamInfo<AnisotropyCase>& info) { return info.param.name; });

// Twelve 2 x 2 faces of one colour each, read at each face's centre: a cube
// view sees the texture's first six, a cube-array view its cubes from its
// first face, the cube index clamped to the view's cubes.
struct CubeCase {
  const char* name;
  const char* entry;  // CubePixelShader reads t3, CubeArrayPixelShader t4
  // Has to be the register the entry point reads, as the view is bound to this slot alone.
  UINT slot;
  D3D11_SHADER_RESOURCE_VIEW_DESC view;
  // Indices into the test's twelve colours, which run in the order of the texture's slices.
  UINT faces[2][6];  // the texture's face above and below the middle, by column
};

void PrintTo(const CubeCase& c, std::ostream* out) {
  *out << c.name;
}

// Mip 0 alone. This dimension has no field for a first face, so the view starts at slice 0.
D3D11_SHADER_RESOURCE_VIEW_DESC CubeView() {
  D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
  desc.TextureCube = {0, 1};
  return desc;
}

// firstFace counts slices, not cubes: the second cube of the texture starts at 6. The leading 0
// and 1 are the first mip and the number of mips.
D3D11_SHADER_RESOURCE_VIEW_DESC CubeArrayView(UINT firstFace, UINT cubes) {
  D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBEARRAY;
  desc.TextureCubeArray = {0, 1, firstFace, cubes};
  return desc;
}

class CubeSampling : public TexturedTest, public ::testing::WithParamInterface<CubeCase> {};

TEST_P(CubeSampling, ReadsTheFaceEachDirectionPointsAt) {
  const CubeCase& c = GetParam();
  // Twelve colours no two faces share.
  const std::uint32_t colors[12] = {Texel(255, 0, 0),   Texel(0, 255, 0),   Texel(0, 0, 255),
                                    Texel(255, 255, 0), Texel(255, 0, 255), Texel(0, 255, 255),
                                    Texel(128, 0, 0),   Texel(0, 128, 0),   Texel(0, 0, 128),
                                    Texel(128, 128, 0), Texel(128, 0, 128), Texel(0, 128, 128)};
  std::vector<std::uint32_t> texels;
  // Four texels make one 2 x 2 face, so a direction that lands anywhere on a face reads the same
  // colour.
  for (std::uint32_t color : colors) texels.insert(texels.end(), 4, color);
  ComRef<ID3D11Texture2D> texture;
  // The cube flag is what lets D3D11 make cube views of a 2D array. No view is asked for here,
  // since the case brings its own description.
  ASSERT_NO_FATAL_FAILURE(
      MakeTexture(2, 2, texels, texture, nullptr, 1, 12, D3D11_RESOURCE_MISC_TEXTURECUBE));
  ComRef<ID3D11ShaderResourceView> view;
  ASSERT_TRUE(Succeeded(device->CreateShaderResourceView(texture.Get(), &c.view, view.Put())));
  ComRef<ID3D11SamplerState> sampler;
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, sampler));
  // Puts the case's entry point in place of the pixel program the other tests draw with.
  ASSERT_NO_FATAL_FAILURE(UsePixelProgram(L"cube.ps", c.entry));
  ID3D11ShaderResourceView* views[] = {view.Get()};
  ID3D11SamplerState* samplers[] = {sampler.Get()};
  context->PSSetShaderResources(c.slot, 1, views);
  context->PSSetSamplers(0, 1, samplers);
  Clear(Black);
  ASSERT_NO_FATAL_FAILURE(DrawQuad(Whole));
  Image image = ReadBack();
  for (UINT row = 0; row < 2; ++row) {
    for (UINT column = 0; column < 6; ++column) {
      SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
      // Red is the lowest byte of a texel, then green, then blue. Texel(128, 0, 0) becomes a red
      // of 128 / 255, about 0.502.
      const std::uint32_t texel = colors[c.faces[row][column]];
      const Color expected{(texel & 0xff) / 255.0f, (texel >> 8 & 0xff) / 255.0f,
                           (texel >> 16 & 0xff) / 255.0f, 1};
      // The middle of each half of the 48 pixel high target: 12 for the upper row and 36 for the
      // lower.
      const UINT y = row * Height / 2 + Height / 4;
      EXPECT_PIXEL_COLOR(image, SixthCentres[column], y, expected);
    }
  }
}

// The plain cube shows the same faces in both halves. The array's lower half reads its second
// cube, faces 6 to 11; through a view of just one cube that index is clamped to 0, so both halves
// show the same cube again, this time from face 6.
INSTANTIATE_TEST_SUITE_P(D3D11, CubeSampling,
                         ::testing::Values(CubeCase{"ACubeSeesTheFirstSixFaces",
                                                    "CubePixelShader",
                                                    3,
                                                    CubeView(),
                                                    {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}}},
                                           CubeCase{"ACubeArraySeesEachCube",
                                                    "CubeArrayPixelShader",
                                                    4,
                                                    CubeArrayView(0, 2),
                                                    {{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11}}},
                                           CubeCase{"ACubeArrayFromItsFirstFaceWithTheIndexClamped",
                                                    "CubeArrayPixelShader",
                                                    4,
                                                    CubeArrayView(6, 1),
                                                    {{6, 7, 8, 9, 10, 11}, {6, 7, 8, 9, 10, 11}}}),
                         [](const ::testing::TestParamInfo<CubeCase>& info) {
                           return info.param.name;
                         });

// A 2 x 2 red mip 0 over a 1 x 1 green mip 1, magnified 32 times (a level
// of detail of -5).
struct LodCase {
  const char* name;
  // Added to the computed level before the clamp to minLod and maxLod.
  float bias;
  float minLod;
  float maxLod;
  // Levels count from this mip, so level 0 of a view that starts at 1 is the texture's mip 1.
  UINT viewFirstMip;  // the view's most detailed mip
  Color expected;
};

void PrintTo(const LodCase& c, std::ostream* out) {
  *out << c.name;
}

class LevelOfDetail : public TexturedTest, public ::testing::WithParamInterface<LodCase> {};

TEST_P(LevelOfDetail, PicksTheMipTheBiasClampAndViewLeave) {
  const LodCase& c = GetParam();
  ComRef<ID3D11Texture2D> texture;
  ASSERT_NO_FATAL_FAILURE(
      MakeTexture(2, 2, {RedTexel, RedTexel, RedTexel, RedTexel, GreenTexel}, texture, nullptr, 2));
  D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc = {};
  viewDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  viewDesc.Texture2D.MostDetailedMip = c.viewFirstMip;
  // A count of -1 takes the mips from the most detailed one to the last, so the same line suits a
  // view that starts at 0 and one that starts at 1.
  viewDesc.Texture2D.MipLevels = static_cast<UINT>(-1);
  ComRef<ID3D11ShaderResourceView> view;
  ASSERT_TRUE(Succeeded(device->CreateShaderResourceView(texture.Get(), &viewDesc, view.Put())));
  D3D11_SAMPLER_DESC desc = {};
  // Point filtering between mips picks a single level, so the result is pure red or green and
  // needs no tolerance.
  desc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  desc.MipLODBias = c.bias;
  desc.MaxAnisotropy = 1;
  desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
  desc.MinLOD = c.minLod;
  desc.MaxLOD = c.maxLod;
  ComRef<ID3D11SamplerState> sampler;
  ASSERT_TRUE(Succeeded(device->CreateSamplerState(&desc, sampler.Put())));
  ID3D11ShaderResourceView* views[] = {view.Get()};
  ID3D11SamplerState* samplers[] = {sampler.Get()};
  context->PSSetShaderResources(0, 1, views);
  context->PSSetSamplers(0, 1, samplers);
  Clear(Black);
  ASSERT_NO_FATAL_FAILURE(DrawQuad(Whole));
  EXPECT_RECT_COLOR(ReadBack(), (PixelRect{0, 0, Width, Height}), c.expected);
}

// A bias of 8 lifts the level from about -5 to about 3, which the last mip caps at 1: green. With
// maxLod 0 the same bias ends at 0: red. A minLod of 1 gives green without a bias. In the last
// case the level stays negative and takes the view's first mip, which is the green one.
INSTANTIATE_TEST_SUITE_P(
    D3D11, LevelOfDetail,
    ::testing::Values(LodCase{"Magnified", 0, 0, D3D11_FLOAT32_MAX, 0, Red},
                      LodCase{"BiasedToTheSecondMip", 8, 0, D3D11_FLOAT32_MAX, 0, Green},
                      LodCase{"ClampedUpToTheSecondMip", 0, 1, D3D11_FLOAT32_MAX, 0, Green},
                      LodCase{"BiasedButClampedToTheFirst", 8, 0, 0, 0, Red},
                      LodCase{"AViewFromTheSecondMip", 0, 0, D3D11_FLOAT32_MAX, 1, Green}),
    [](const ::testing::TestParamInfo<LodCase>& info) { return info.param.name; });

// Slice 1 of a two-slice texture through a view that starts there.
TEST_F(Textures, AnArrayViewStartsAtItsFirstSlice) {
  ComRef<ID3D11Texture2D> texture;
  ASSERT_NO_FATAL_FAILURE(MakeTexture(1, 1, {RedTexel, GreenTexel}, texture, nullptr, 1, 2));
  D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc = {};
  viewDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
  // First mip 0, one mip, first slice 1, one slice. If the first slice were ignored, the quad
  // would come out red.
  viewDesc.Texture2DArray = {0, 1, 1, 1};
  ComRef<ID3D11ShaderResourceView> view;
  ASSERT_TRUE(Succeeded(device->CreateShaderResourceView(texture.Get(), &viewDesc, view.Put())));
  ASSERT_NO_FATAL_FAILURE(UsePixelProgram(L"textured.ps", "SlicePixelShader"));
  ID3D11ShaderResourceView* views[] = {view.Get()};
  // The program used here reads its texture array from slot 2, not from slot 0 as the plain one
  // does.
  context->PSSetShaderResources(2, 1, views);
  Clear(Black);
  ASSERT_NO_FATAL_FAILURE(DrawQuad(Whole));
  EXPECT_RECT_COLOR(ReadBack(), (PixelRect{0, 0, Width, Height}), Green);
}

// Two textures through two samplers, added; a slot never bound reads
// zeros.
TEST_F(Textures, TwoSlotsAreReadApartAndAnEmptySlotReadsZeros) {
  ComRef<ID3D11Texture2D> red, green;
  ComRef<ID3D11ShaderResourceView> redView, greenView;
  // Red has an alpha of 0 and green one of 255, so the alpha of the sum also tells whether the
  // second texture was read.
  ASSERT_NO_FATAL_FAILURE(MakeTexture(1, 1, {Texel(255, 0, 0, 0)}, red, &redView));
  ASSERT_NO_FATAL_FAILURE(MakeTexture(1, 1, {Texel(0, 255, 0, 255)}, green, &greenView));
  ASSERT_NO_FATAL_FAILURE(UsePixelProgram(L"textured.ps", "TwoTexturesPixelShader"));
  ID3D11ShaderResourceView* views[] = {redView.Get(), greenView.Get()};
  // Binds the first slot only and draws the right half before slot 1 has ever been set. The draws
  // cannot change places: once both are bound, slot 1 would no longer be empty.
  context->PSSetShaderResources(0, 1, views);
  Clear(Black);
  ASSERT_NO_FATAL_FAILURE(DrawQuad({0, -1, 1, 1}));
  context->PSSetShaderResources(0, 2, views);
  ASSERT_NO_FATAL_FAILURE(DrawQuad({-1, -1, 0, 1}));
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height}), Yellow);
  // The alpha of 0 matters: an empty slot that read as opaque black would add 1 to it and leave
  // the colour itself unchanged.
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), (Color{1, 0, 0, 0}));
}

// Inside one rendering: texture A, then B, then A again, and a sampler
// changed between draws and set back.
TEST_F(Textures, ChangesBetweenDrawsApplyToTheDrawsAfterThem) {
  ComRef<ID3D11Texture2D> a, b, stripes;
  ComRef<ID3D11ShaderResourceView> aView, bView, stripesView;
  ASSERT_NO_FATAL_FAILURE(MakeTexture(1, 1, {RedTexel}, a, &aView));
  ASSERT_NO_FATAL_FAILURE(MakeTexture(1, 1, {GreenTexel}, b, &bView));
  ASSERT_NO_FATAL_FAILURE(MakeTexture(2, 1, {RedTexel, BlueTexel}, stripes, &stripesView));
  ComRef<ID3D11SamplerState> wrap, clamp;
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP, wrap));
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, clamp));
  Clear(Black);
  // Sets both slots for each draw, even when just one of them changes, so the calls also rebind
  // what is already there.
  auto bind = [&](ID3D11ShaderResourceView* view, ID3D11SamplerState* sampler) {
    context->PSSetShaderResources(0, 1, &view);
    context->PSSetSamplers(0, 1, &sampler);
  };
  // Six columns; the stripes drawn with u from 1 to 1.25 read red when
  // wrapped, blue when clamped.
  const float w = 2.0f / 6;
  // Nothing is read back until the six quads are drawn. The third returns to the first texture, so
  // a change that was noticed only once, or applied to earlier draws, would show in columns 0 to
  // 2.
  bind(aView.Get(), wrap.Get());
  ASSERT_NO_FATAL_FAILURE(DrawQuad({-1, -1, -1 + w, 1}));
  bind(bView.Get(), wrap.Get());
  ASSERT_NO_FATAL_FAILURE(DrawQuad({-1 + w, -1, -1 + 2 * w, 1}));
  bind(aView.Get(), wrap.Get());
  ASSERT_NO_FATAL_FAILURE(DrawQuad({-1 + 2 * w, -1, -1 + 3 * w, 1}));
  // Wrapped, u from 1 to 1.25 becomes 0 to 0.25, within the red texel. Clamped, it stays at the
  // right edge, which is blue. The texture remains the same over these three draws, so the sampler
  // alone makes the difference.
  bind(stripesView.Get(), wrap.Get());
  ASSERT_NO_FATAL_FAILURE(DrawQuad({-1 + 3 * w, -1, -1 + 4 * w, 1}, 1, 0, 1.25f, 1));
  bind(stripesView.Get(), clamp.Get());
  ASSERT_NO_FATAL_FAILURE(DrawQuad({-1 + 4 * w, -1, -1 + 5 * w, 1}, 1, 0, 1.25f, 1));
  bind(stripesView.Get(), wrap.Get());
  // Ends at 1 itself rather than at -1 + 6 * w, which rounding could leave short of the target's
  // edge.
  ASSERT_NO_FATAL_FAILURE(DrawQuad({-1 + 5 * w, -1, 1, 1}, 1, 0, 1.25f, 1));
  Image image = ReadBack();
  const Color expected[6] = {Red, Green, Red, Red, Blue, Red};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("column " + std::to_string(i));
    EXPECT_PIXEL_COLOR(image, SixthCentres[i], Height / 2, expected[i]);
  }
}

// The bindings keep what the program let go of.
TEST_F(Textures, ADrawAfterEverythingBoundIsReleasedStillSamples) {
  {
    // These references end with the block, before the draw. From then on the texture, its view and
    // the sampler live through the context's bindings.
    ComRef<ID3D11Texture2D> texture;
    ComRef<ID3D11ShaderResourceView> view;
    ASSERT_NO_FATAL_FAILURE(MakeTexture(2, 1, {RedTexel, BlueTexel}, texture, &view));
    ComRef<ID3D11SamplerState> sampler;
    ASSERT_NO_FATAL_FAILURE(
        MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, sampler));
    ID3D11ShaderResourceView* views[] = {view.Get()};
    ID3D11SamplerState* samplers[] = {sampler.Get()};
    context->PSSetShaderResources(0, 1, views);
    context->PSSetSamplers(0, 1, samplers);
  }
  // The fixture's own reference goes as well, so the shader too is kept alive by being bound.
  pixelShader.Reset();
  Clear(Black);
  ASSERT_NO_FATAL_FAILURE(DrawQuad(Whole));
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height}), Red);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), Blue);
}

// The vertex stage has slots of its own (its sampler slots are only bound
// and read back: Wine's HLSL compiler samples in pixel programs only).
TEST_F(Textures, TheVertexStageReadsItsOwnSlots) {
  ComRef<ID3DBlob> vsCode;
  // Here the vertex program reads the texture and the pixel program passes on the colour it is
  // given.
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"vertextexture.vs", "VertexTextureShader",
                                        L"vertexcolor.ps", "ColorPixelShader", vsCode));
  ComRef<ID3D11Texture2D> texture, other;
  ComRef<ID3D11ShaderResourceView> view, otherView;
  ASSERT_NO_FATAL_FAILURE(MakeTexture(2, 1, {RedTexel, BlueTexel}, texture, &view));
  ASSERT_NO_FATAL_FAILURE(MakeTexture(1, 1, {GreenTexel}, other, &otherView));
  ComRef<ID3D11SamplerState> sampler;
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, sampler));
  ID3D11ShaderResourceView* views[] = {view.Get()};
  ID3D11ShaderResourceView* others[] = {otherView.Get()};
  ID3D11SamplerState* samplers[] = {sampler.Get()};
  context->VSSetShaderResources(0, 1, views);
  context->VSSetSamplers(0, 1, samplers);
  // Slot 0 of the pixel stage holds a green texture on purpose: if the stages shared their slots,
  // this call would replace the view and the quads would turn green.
  context->PSSetShaderResources(0, 1, others);
  Clear(Black);
  // u is the same at both sides, so the four corners read one texel and the half is a single
  // colour: 0.25 falls in the red texel, 0.75 in the blue one.
  ASSERT_NO_FATAL_FAILURE(DrawQuad({-1, -1, 0, 1}, 0.25f, 0, 0.25f, 1));
  ASSERT_NO_FATAL_FAILURE(DrawQuad({0, -1, 1, 1}, 0.75f, 0, 0.75f, 1));
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height}), Red);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), Blue);

  // The getters add a reference to what they return, and the ComRefs give it up again. Slot 1 was
  // not set, so it has to come back null.
  ComRef<ID3D11ShaderResourceView> got[2];
  context->VSGetShaderResources(0, 2, reinterpret_cast<ID3D11ShaderResourceView**>(got));
  EXPECT_EQ(view.Get(), got[0].Get());
  EXPECT_FALSE(got[1]);
  ComRef<ID3D11ShaderResourceView> pixelSlot;
  context->PSGetShaderResources(0, 1, pixelSlot.Put());
  EXPECT_EQ(otherView.Get(), pixelSlot.Get());
  ComRef<ID3D11SamplerState> gotSampler, pixelSampler;
  context->VSGetSamplers(0, 1, gotSampler.Put());
  context->PSGetSamplers(0, 1, pixelSampler.Put());
  EXPECT_EQ(sampler.Get(), gotSampler.Get());
  // A sampler was given to the vertex stage alone, so finding one here would mean the call had
  // reached both stages.
  EXPECT_FALSE(pixelSampler);
}

// The last slots are bound like the first; ClearState empties every one.
TEST_F(Textures, EverySlotBindsAndClearStateEmptiesThem) {
  ComRef<ID3D11Texture2D> texture;
  ComRef<ID3D11ShaderResourceView> view;
  ASSERT_NO_FATAL_FAILURE(MakeTexture(1, 1, {RedTexel}, texture, &view));
  ComRef<ID3D11SamplerState> sampler;
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, sampler));
  // One view fills the whole range of slots in a single call, which D3D11 allows for reading, and
  // the last slot is then asked for on its own to show that the range was taken to its end.
  std::vector<ID3D11ShaderResourceView*> views(D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT,
                                               view.Get());
  std::vector<ID3D11SamplerState*> samplers(D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT, sampler.Get());
  context->PSSetShaderResources(0, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT, views.data());
  context->PSSetSamplers(0, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT, samplers.data());
  ID3D11ShaderResourceView* last = nullptr;
  context->PSGetShaderResources(D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT - 1, 1, &last);
  EXPECT_EQ(view.Get(), last);
  // The getter returned a counted pointer, and a raw pointer does not give the count back by
  // itself.
  if (last != nullptr) last->Release();
  ID3D11SamplerState* lastSampler = nullptr;
  context->PSGetSamplers(D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT - 1, 1, &lastSampler);
  EXPECT_EQ(sampler.Get(), lastSampler);
  if (lastSampler != nullptr) lastSampler->Release();
  context->ClearState();
  // The getter overwrites last, which still holds the pointer released above. An empty slot yields
  // null, so there is nothing to release this time.
  context->PSGetShaderResources(0, 1, &last);
  EXPECT_EQ(nullptr, last);
  context->PSGetSamplers(0, 1, &lastSampler);
  EXPECT_EQ(nullptr, lastSampler);
}

// A view of no description sees the whole texture in its own format.
TEST_F(Textures, AViewWithoutADescriptionSeesTheWholeTexture) {
  ComRef<ID3D11Texture2D> texture;
  ComRef<ID3D11ShaderResourceView> view;
  // Five texels a slice, four for mip 0 and one for mip 1, with the first slice complete before
  // the second begins.
  ASSERT_NO_FATAL_FAILURE(MakeTexture(2, 2,
                                      {RedTexel, RedTexel, RedTexel, RedTexel, GreenTexel,
                                       BlueTexel, BlueTexel, BlueTexel, BlueTexel, WhiteTexel},
                                      texture, &view, 2, 2));
  D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
  // GetDesc reports what the runtime filled in: an array dimension because the texture has two
  // slices, and the actual counts of mips and slices.
  view->GetDesc(&desc);
  EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, desc.Format);
  EXPECT_EQ(D3D11_SRV_DIMENSION_TEXTURE2DARRAY, desc.ViewDimension);
  EXPECT_EQ(0u, desc.Texture2DArray.MostDetailedMip);
  EXPECT_EQ(2u, desc.Texture2DArray.MipLevels);
  EXPECT_EQ(0u, desc.Texture2DArray.FirstArraySlice);
  EXPECT_EQ(2u, desc.Texture2DArray.ArraySize);
  ComRef<ID3D11Resource> resource;
  view->GetResource(resource.Put());
  // The cast brings the texture to the interface GetResource hands out, so that the two pointers
  // can be compared.
  EXPECT_EQ(static_cast<ID3D11Resource*>(texture.Get()), resource.Get());
}

struct InvalidViewCase {
  const char* name;
  UINT bindFlags;
  D3D11_SHADER_RESOURCE_VIEW_DESC desc;
  // Looked at just to decide whether the case is skipped; the expected result is the same either
  // way. The cases about bind flags and format leave it false and so run everywhere.
  bool beyondTheTexture = false;  // the range or dimension does not fit it
};

void PrintTo(const InvalidViewCase& c, std::ostream* out) {
  *out << c.name;
}

// The range is passed on unchecked, so that a case can ask for mips the texture does not have.
D3D11_SHADER_RESOURCE_VIEW_DESC View2D(DXGI_FORMAT format, UINT firstMip, UINT mips) {
  D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
  desc.Format = format;
  desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  desc.Texture2D = {firstMip, mips};
  return desc;
}

// Always mip 0 alone, so that the slices are what a refusal is about.
D3D11_SHADER_RESOURCE_VIEW_DESC ViewArray(UINT firstSlice, UINT slices) {
  D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
  desc.Texture2DArray = {0, 1, firstSlice, slices};
  return desc;
}

// A valid description in itself. What makes it fail is the test's texture, which has two slices
// instead of six and no cube flag.
D3D11_SHADER_RESOURCE_VIEW_DESC ViewCube() {
  D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
  desc.TextureCube = {0, 1};
  return desc;
}

class InvalidView : public TexturedTest, public ::testing::WithParamInterface<InvalidViewCase> {};

// Of a 4 x 4 texture with 2 mips and 2 slices.
TEST_P(InvalidView, IsRefused) {
  const InvalidViewCase& c = GetParam();
  // Comes before anything is created, and GTEST_SKIP returns from the test, so the checks below do
  // not run on such an implementation.
  if (c.beyondTheTexture && DxvkMakesViewsBeyondTheirTexture()) {
    GTEST_SKIP() << "DXVK makes views beyond their texture";
  }
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = desc.Height = 4;
  desc.MipLevels = 2;
  desc.ArraySize = 2;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.BindFlags = c.bindFlags;
  ComRef<ID3D11Texture2D> texture;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, nullptr, texture.Put())));
  ComRef<ID3D11ShaderResourceView> view;
  // Compares the texts of the two results, so that a failure prints them readably instead of as
  // bare numbers.
  EXPECT_EQ(HrText(E_INVALIDARG),
            HrText(device->CreateShaderResourceView(texture.Get(), &c.desc, view.Put())));
  // A refused call must not hand out an object either.
  EXPECT_FALSE(view);
}

// Each case has one thing wrong with it. MipsPastTheLast asks for two mips from mip 1 of a texture
// that ends there, and SlicesPastTheLast does the same with slices; FirstMipPastTheLast starts at
// 2 when the mips are 0 and 1. AnotherFormat fails because a texture of a typed format cannot be
// viewed with its channels in another order.
INSTANTIATE_TEST_SUITE_P(
    D3D11, InvalidView,
    ::testing::Values(
        InvalidViewCase{"NotBoundAsAShaderResource", D3D11_BIND_RENDER_TARGET,
                        View2D(DXGI_FORMAT_R8G8B8A8_UNORM, 0, 1)},
        InvalidViewCase{"AnotherFormat", D3D11_BIND_SHADER_RESOURCE,
                        View2D(DXGI_FORMAT_B8G8R8A8_UNORM, 0, 1)},
        InvalidViewCase{"MipsPastTheLast", D3D11_BIND_SHADER_RESOURCE,
                        View2D(DXGI_FORMAT_R8G8B8A8_UNORM, 1, 2), true},
        InvalidViewCase{"FirstMipPastTheLast", D3D11_BIND_SHADER_RESOURCE,
                        View2D(DXGI_FORMAT_R8G8B8A8_UNORM, 2, 1), true},
        InvalidViewCase{"NoMips", D3D11_BIND_SHADER_RESOURCE,
                        View2D(DXGI_FORMAT_R8G8B8A8_UNORM, 0, 0), true},
        InvalidViewCase{"SlicesPastTheLast", D3D11_BIND_SHADER_RESOURCE, ViewArray(1, 2), true},
        InvalidViewCase{"ACubeOfATextureThatIsNone", D3D11_BIND_SHADER_RESOURCE, ViewCube(), true}),
    [](const ::testing::TestParamInfo<InvalidViewCase>& info) { return info.param.name; });

TEST_F(Textures, EqualSamplerDescriptionsShareOneObject) {
  // D3D11 hands back the existing state object when an equal description comes again. The first
  // one is still held during the second call, so there is an object to share.
  ComRef<ID3D11SamplerState> first, again, other;
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_ANISOTROPIC, D3D11_TEXTURE_ADDRESS_MIRROR, first));
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_ANISOTROPIC, D3D11_TEXTURE_ADDRESS_MIRROR, again));
  // Differs from the others in the address mode alone, which has to be enough for a separate
  // object.
  ASSERT_NO_FATAL_FAILURE(MakeSampler(D3D11_FILTER_ANISOTROPIC, D3D11_TEXTURE_ADDRESS_WRAP, other));
  EXPECT_EQ(first.Get(), again.Get());
  EXPECT_NE(first.Get(), other.Get());
  D3D11_SAMPLER_DESC desc = {};
  // The description read back is the one the sampler was made from, and MaxLOD shows that
  // MakeSampler leaves the mips unlimited.
  first->GetDesc(&desc);
  EXPECT_EQ(D3D11_FILTER_ANISOTROPIC, desc.Filter);
  EXPECT_EQ(D3D11_TEXTURE_ADDRESS_MIRROR, desc.AddressV);
  EXPECT_EQ(D3D11_FLOAT32_MAX, desc.MaxLOD);
  ComRef<ID3D11SamplerState> none;
  // Unlike a view, a sampler has no default description to fall back on, so null is an invalid
  // argument.
  EXPECT_EQ(HrText(E_INVALIDARG), HrText(device->CreateSamplerState(nullptr, none.Put())));
}

}  // namespace
