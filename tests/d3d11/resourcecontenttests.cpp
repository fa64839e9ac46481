// Resource contents the program writes after creation: UpdateSubresource
// on textures and buffers (with boxes and row pitches), CopySubresourceRegion
// between subresources, dynamic textures' discard-maps and staging
// textures' maps of several subresources.

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "bufferreadback.h"
#include "d3d11fixture.h"
#include "shadercompile.h"
#include "texturecontents.h"

namespace {

// Checks that writes into D3D11 textures and buffers land exactly where they were aimed and leave
// the rest alone. The tests keep the expected bytes on the CPU, apply the same change to the
// resource and to that model, then read the resource back and compare. Two tables drive the
// parameterised tests for updates and region copies, while plain tests cover empty boxes, buffers,
// a constant buffer changed between draws, and maps. Expected contents are indexed as
// D3D11CalcSubresource numbers them, the mips of slice 0 first.
constexpr TexelFormat Bc1{DXGI_FORMAT_BC1_UNORM, 8, 4, TexelFormat::Bytes};
// The second value is the bytes of one block and the third the block's side in texels: BC3 packs 4
// x 4 texels into 16 bytes, and an uncompressed format counts as blocks of one texel.
constexpr TexelFormat Bc3{DXGI_FORMAT_BC3_UNORM, 16, 4, TexelFormat::Bytes};
constexpr TexelFormat Half4{DXGI_FORMAT_R16G16B16A16_FLOAT, 8, 1, TexelFormat::Float16};
constexpr TexelFormat Float4{DXGI_FORMAT_R32G32B32A32_FLOAT, 16, 1, TexelFormat::Float32};
constexpr TexelFormat Rgba8Typeless{DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, 1, TexelFormat::Bytes};
// The tests take a right edge of 0 as the mark of no box. A real box cannot be mistaken for it,
// since one that ends at 0 would hold no texels.
constexpr D3D11_BOX NoBox{0, 0, 0, 0, 0, 0};

// Pairs a helper that fills a texture and records what went in with one that reads a texture back
// against such a record. Both take the caller's CallSite, so a failure is reported at the test's
// own line.
class ContentsTest : public D3D11Test {
protected:
  // A texture of format, 8x8 texels (16x16 when block-compressed), filled
  // with Patterns seeded from seed; staging ones can be read and written.
  void MakeTexture(const TexelFormat& format, D3D11_USAGE usage, UINT mips, UINT layers, UINT seed,
                   std::vector<Subresource>* contents, ComRef<ID3D11Texture2D>& texture,
                   CallSite site = CallSite::Here()) {
    // 8 for one-texel blocks and 32 for 4 x 4 ones. At 32 the fourth mip is still 4 texels wide,
    // which is one whole block.
    const UINT size = 8 * format.block;
    D3D11_TEXTURE2D_DESC desc =
        TextureDesc(format.format, size, size, mips, layers, D3D11_BIND_SHADER_RESOURCE);
    // D3D11 refuses a staging texture that has bind flags, so they are cleared here. Any other
    // usage leaves the description as TextureDesc made it.
    if (usage == D3D11_USAGE_STAGING) {
      desc.Usage = usage;
      desc.BindFlags = 0;
      desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
    }
    *contents = Patterns(format, desc, seed);
    // D3D11_SUBRESOURCE_DATA holds bare pointers, so the contents have to stay in place until the
    // texture is made.
    const std::vector<D3D11_SUBRESOURCE_DATA> data = InitialData(*contents);
    HRESULT hr = device->CreateTexture2D(&desc, data.data(), texture.Put());
    // This failure does not end the test, so callers assert that the texture is set before they
    // use it.
    if (FAILED(hr)) {
      ADD_FAILURE_AT(site.file, site.line) << "Creating the texture: " << HrText(hr);
    }
  }

  void ExpectContents(ID3D11Texture2D* texture, const TexelFormat& format,
                      const std::vector<Subresource>& expected, CallSite site = CallSite::Here()) {
    const std::vector<Subresource> got =
        ReadSubresources(device.Get(), context.Get(), texture, format, site);
    // The loop below indexes both vectors with one counter, so a differing count has to end the
    // check here.
    if (got.size() != expected.size()) {
      ADD_FAILURE_AT(site.file, site.line)
          << "read " << got.size() << " subresources, expected " << expected.size();
      return;
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Each subresource that differs gets a failure of its own, which shows whether a write
      // strayed into a neighbouring mip or slice.
      const std::string difference = FirstDifference(expected[i], got[i]);
      if (!difference.empty()) {
        ADD_FAILURE_AT(site.file, site.line) << "subresource " << i << ": " << difference;
      }
    }
  }
};

// ---- UpdateSubresource on textures -------------------------------------------

struct UpdateCase {
  const char* name;
  TexelFormat format;
  D3D11_USAGE usage;
  UINT mips, layers;
  // The subresource the update goes to; the texture's others must come through unchanged.
  UINT mip, layer;
  D3D11_BOX box;    // NoBox: the whole subresource
  UINT extraPitch;  // bytes after each row of the data that are no texel's
};

// googletest finds this overload by the argument's type and names the case with it in failures,
// instead of dumping the struct's bytes.
void PrintTo(const UpdateCase& c, std::ostream* out) {
  *out << c.name;
}

// WithParamInterface supplies GetParam, which leaves ContentsTest itself usable by the plain
// TEST_F tests.
class TextureUpdates : public ContentsTest, public ::testing::WithParamInterface<UpdateCase> {};

// The region the box names takes the data, read SrcRowPitch bytes a row;
// every other texel of every subresource keeps what it had.
TEST_P(TextureUpdates, WriteOnlyTheBoxOfTheSubresource) {
  const UpdateCase& c = GetParam();
  std::vector<Subresource> expected;
  ComRef<ID3D11Texture2D> texture;
  MakeTexture(c.format, c.usage, c.mips, c.layers, 1, &expected, texture);
  ASSERT_TRUE(texture);
  const UINT size = 8 * c.format.block;
  const UINT subresource = D3D11CalcSubresource(c.mip, c.layer, c.mips);
  const bool boxed = c.box.right != 0;
  const UINT x = boxed ? c.box.left : 0, y = boxed ? c.box.top : 0;
  // Without a box the update is as large as the mip itself: mip 3 of an 8 texel side is 1 texel.
  const UINT width = boxed ? c.box.right - c.box.left : MipSize(size, c.mip);
  const UINT height = boxed ? c.box.bottom - c.box.top : MipSize(size, c.mip);
  // The seed differs from the 1 the texture was filled from, so that written texels can be told
  // from kept ones.
  const Subresource update = Pattern(c.format, width, height, 100);
  // BoxFromWiderRows has a box 5 texels wide and 4 high: 20 bytes a row plus 20 extra make a pitch
  // of 40, and rows holds 160 bytes.
  const UINT pitch = update.rowBytes + c.extraPitch;
  // The gaps between rows keep this filler. An update that ignored the pitch would carry it into
  // the texture and fail the comparison.
  std::vector<std::uint8_t> rows(std::size_t(pitch) * update.rows, 0xcd);
  for (UINT row = 0; row < update.rows; ++row) {
    std::memcpy(&rows[std::size_t(row) * pitch], update.Row(row), update.rowBytes);
  }
  // The data begins with the box's first texel, not with the subresource's, so rows holds no more
  // than the box needs. The depth pitch of 0 has no meaning for a 2D texture.
  context->UpdateSubresource(texture.Get(), subresource, boxed ? &c.box : nullptr, rows.data(),
                             pitch, 0);
  // The same write on the CPU model: the update from its own corner to x, y of the one
  // subresource.
  PasteRegion(c.format, update, 0, 0, width, height, expected[subresource], x, y);
  ExpectContents(texture.Get(), c.format, expected);
}

// A box lists left, top, front, right, bottom, back, with the last three exclusive.
// BoxInAMipOfAnArraySlice goes to subresource 1 + 1 * 4 = 5, a 4 x 4 mip, and writes 3 x 3 texels
// of it. Boxes on block-compressed textures must keep to multiples of 4: BlockCompressedBox covers
// 2 x 2 blocks.
const UpdateCase UpdateCases[] = {
    {"WholeSubresource", Rgba8, D3D11_USAGE_DEFAULT, 1, 1, 0, 0, NoBox, 0},
    {"BoxFromWiderRows", Rgba8, D3D11_USAGE_DEFAULT, 1, 1, 0, 0, {2, 1, 0, 7, 5, 1}, 20},
    {"BoxInAMipOfAnArraySlice", Rgba8, D3D11_USAGE_DEFAULT, 4, 2, 1, 1, {1, 0, 0, 4, 3, 1}, 8},
    {"LastMipOfTheLastSlice", Rgba8, D3D11_USAGE_DEFAULT, 4, 3, 3, 2, NoBox, 4},
    {"HalfFloats", Half4, D3D11_USAGE_DEFAULT, 2, 1, 0, 0, {3, 2, 0, 8, 8, 1}, 16},
    {"BlockCompressedBox", Bc1, D3D11_USAGE_DEFAULT, 1, 1, 0, 0, {4, 8, 0, 12, 16, 1}, 16},
    {"BlockCompressedMipOfOneBlock", Bc3, D3D11_USAGE_DEFAULT, 4, 1, 3, 0, NoBox, 0},
};

INSTANTIATE_TEST_SUITE_P(D3D11, TextureUpdates, ::testing::ValuesIn(UpdateCases),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) {
                           // googletest accepts letters, digits and underscores in these names,
                           // and they must be unique within the suite.
                           return std::string(info.param.name);
                         });

// A box with no texels in it writes nothing.
TEST_F(ContentsTest, AnEmptyBoxWritesNothing) {
  std::vector<Subresource> expected;
  ComRef<ID3D11Texture2D> texture;
  MakeTexture(Rgba8, D3D11_USAGE_DEFAULT, 1, 1, 1, &expected, texture);
  ASSERT_TRUE(texture);
  const Subresource update = Pattern(Rgba8, 8, 8, 100);
  // One box each for width, height and depth. The second has its bottom above its top, so an
  // unsigned 2 - 5 would wrap to a huge height if nothing caught it first.
  for (const D3D11_BOX& box :
       {D3D11_BOX{3, 0, 0, 3, 8, 1}, D3D11_BOX{0, 5, 0, 8, 2, 1}, D3D11_BOX{0, 0, 1, 8, 8, 1}}) {
    context->UpdateSubresource(texture.Get(), 0, &box, update.bytes.data(), update.rowBytes, 0);
  }
  ExpectContents(texture.Get(), Rgba8, expected);
}

// ---- UpdateSubresource on buffers ---------------------------------------------

TEST_F(ContentsTest, ABufferTakesTheBytesOfItsBoxOrAllOfThem) {
  std::vector<std::uint8_t> expected(64);
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint8_t>(i);
  ComRef<ID3D11Buffer> buffer;
  ASSERT_TRUE(Succeeded(
      CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, expected.data(), 64, buffer)));
  std::vector<std::uint8_t> update(64);
  // Counts down from 200 to 137, clear of the 0 to 63 the buffer starts with, so no written byte
  // can pass for an old one.
  for (std::size_t i = 0; i < update.size(); ++i) update[i] = static_cast<std::uint8_t>(200 - i);
  // A buffer's box counts bytes from left to right, and its other two sides must span exactly 1.
  // This one takes bytes 8 to 23.
  const D3D11_BOX box{8, 0, 0, 24, 1, 1};
  context->UpdateSubresource(buffer.Get(), 0, &box, update.data(), 0, 0);
  // The source is read from its start, not from offset 8: byte 8 of the buffer becomes 200, the
  // first byte of update.
  std::memcpy(&expected[8], update.data(), 16);
  EXPECT_EQ(expected, ReadBufferBytes(device.Get(), context.Get(), buffer.Get()));
  // Without a box the whole buffer is replaced, so the result is update itself, whatever the boxed
  // write left.
  context->UpdateSubresource(buffer.Get(), 0, nullptr, update.data(), 0, 0);
  EXPECT_EQ(update, ReadBufferBytes(device.Get(), context.Get(), buffer.Get()));
}

// A constant buffer updated between two draws of one frame: the first draw
// keeps the colour it was given, the second gets the new one.
TEST_F(ContentsTest, DrawsBeforeAConstantBufferUpdateKeepTheOldContents) {
  ComRef<ID3DBlob> vsCode;
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"constantfill.vs", "FillVertexShader", L"constantfill.ps",
                                        "FillPixelShader", vsCode));
  // Describes just the position. The vertices carry a colour too, but the shaders are not given
  // it, which is why the quads can leave it at zeros.
  D3D11_INPUT_ELEMENT_DESC element = {
      "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
  ASSERT_TRUE(Succeeded(device->CreateInputLayout(&element, 1, vsCode->GetBufferPointer(),
                                                  vsCode->GetBufferSize(), layout.Put())));
  context->IASetInputLayout(layout.Get());
  const float red[4] = {1, 0, 0, 1};
  ComRef<ID3D11Buffer> fill;
  // UpdateSubresource needs a buffer of default usage, and a constant buffer's size must be a
  // multiple of 16; four floats are exactly that.
  ASSERT_TRUE(
      Succeeded(CreateBuffer(D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DEFAULT, red, 16, fill)));
  ID3D11Buffer* buffers[] = {fill.Get()};
  context->PSSetConstantBuffers(0, 1, buffers);
  Clear(Black);
  const NdcRect left{-1, -1, 0, 1}, right{0, -1, 1, 1};
  // Two triangles, both wound clockwise, which D3D11 takes as front-facing by default and so does
  // not cull.
  auto quad = [](NdcRect r) {
    const Color none{0, 0, 0, 0};
    return std::vector<ColorVertex>{
        {r.left, r.bottom, 0.5f, none}, {r.left, r.top, 0.5f, none},
        {r.right, r.top, 0.5f, none},   {r.left, r.bottom, 0.5f, none},
        {r.right, r.top, 0.5f, none},   {r.right, r.bottom, 0.5f, none}};
  };
  DrawColorVertices(quad(left));
  const float green[4] = {0, 1, 0, 1};
  // Nothing is read back between the draws, so the first may still be pending here. Were the
  // buffer overwritten ahead of it, the left half would come out green as well. The binding stays
  // as it is, since the buffer object is the same.
  context->UpdateSubresource(fill.Get(), 0, nullptr, green, 0, 0);
  DrawColorVertices(quad(right));
  const Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height}), Red);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), Green);
}

// ---- CopySubresourceRegion -------------------------------------------------------

struct CopyCase {
  const char* name;
  // Both textures get the same size, worked out from the source's block, so the two formats must
  // have equal blocks.
  TexelFormat from, to;
  D3D11_USAGE fromUsage, toUsage;
  UINT mips, layers;
  UINT fromMip, fromLayer, toMip, toLayer;
  D3D11_BOX box;  // NoBox: the whole source subresource
  UINT x, y;
  // No second texture is made then, but the result is still read as the destination's format, so a
  // case gives the same format twice.
  bool oneTexture;  // from and to are one texture
};

void PrintTo(const CopyCase& c, std::ostream* out) {
  *out << c.name;
}

class RegionCopies : public ContentsTest, public ::testing::WithParamInterface<CopyCase> {};

// The box of the source subresource lands at DstX, DstY of the
// destination's; nothing else changes.
TEST_P(RegionCopies, CopyTheBoxToTheDestinationOffsets) {
  const CopyCase& c = GetParam();
  std::vector<Subresource> source, expected;
  ComRef<ID3D11Texture2D> from, other;
  MakeTexture(c.from, c.fromUsage, c.mips, c.layers, 1, &source, from);
  // Another seed than the source's, so that copied texels stand out from those the destination
  // already had.
  if (!c.oneTexture) MakeTexture(c.to, c.toUsage, c.mips, c.layers, 50, &expected, other);
  ID3D11Texture2D* to = c.oneTexture ? from.Get() : other.Get();
  ASSERT_TRUE(from && to);
  // A copy of its own, so that the model's paste reads from untouched source contents while it
  // changes expected.
  if (c.oneTexture) expected = source;
  const UINT size = 8 * c.from.block;
  const UINT fromSub = D3D11CalcSubresource(c.fromMip, c.fromLayer, c.mips);
  const UINT toSub = D3D11CalcSubresource(c.toMip, c.toLayer, c.mips);
  const bool boxed = c.box.right != 0;
  context->CopySubresourceRegion(to, toSub, c.x, c.y, 0, from.Get(), fromSub,
                                 boxed ? &c.box : nullptr);
  // The extent without a box is that of the source mip. SmallerMipIntoALargerOne thus moves 4 x 4
  // texels to 4, 4 of an 8 x 8 mip, its lower right quarter.
  PasteRegion(c.from, source[fromSub], boxed ? c.box.left : 0, boxed ? c.box.top : 0,
              boxed ? c.box.right - c.box.left : MipSize(size, c.fromMip),
              boxed ? c.box.bottom - c.box.top : MipSize(size, c.fromMip), expected[toSub], c.x,
              c.y);
  ExpectContents(to, c.to, expected);
}

const D3D11_USAGE Default = D3D11_USAGE_DEFAULT;
const D3D11_USAGE Staging = D3D11_USAGE_STAGING;

// No case reaches past its destination, as D3D11 does not clip copies: FromAStagingTexture puts 3
// x 2 texels at 5, 6 and ends exactly at the corner 8, 8. The copy within one texture goes between
// two slices, because source and destination may not overlap in one subresource. TypelessIntoTyped
// is allowed since both formats belong to one family, and the bits move unconverted.
const CopyCase CopyCases[] = {
    {"BoxToOffsets",
     Rgba8,
     Rgba8,
     Default,
     Default,
     1,
     1,
     0,
     0,
     0,
     0,
     {1, 2, 0, 5, 6, 1},
     3,
     1,
     false},
    {"WholeSubresourceWithoutABox", Rgba8, Rgba8, Default, Default, 2, 2, 1, 1, 1, 0, NoBox, 0, 0,
     false},
    {"SmallerMipIntoALargerOne", Rgba8, Rgba8, Default, Default, 2, 1, 1, 0, 0, 0, NoBox, 4, 4,
     false},
    {"BetweenSlicesOfOneTexture",
     Rgba8,
     Rgba8,
     Default,
     Default,
     1,
     2,
     0,
     0,
     0,
     1,
     {0, 0, 0, 4, 8, 1},
     2,
     0,
     true},
    {"IntoAStagingTexture",
     Rgba8,
     Rgba8,
     Default,
     Staging,
     2,
     2,
     0,
     1,
     1,
     1,
     {4, 4, 0, 8, 8, 1},
     0,
     0,
     false},
    {"FromAStagingTexture",
     Float4,
     Float4,
     Staging,
     Default,
     1,
     2,
     0,
     1,
     0,
     0,
     {0, 0, 0, 3, 2, 1},
     5,
     6,
     false},
    {"BetweenStagingTextures",
     Half4,
     Half4,
     Staging,
     Staging,
     2,
     1,
     0,
     0,
     0,
     0,
     {2, 2, 0, 6, 7, 1},
     1,
     0,
     false},
    {"BlockCompressed",
     Bc1,
     Bc1,
     Default,
     Default,
     1,
     1,
     0,
     0,
     0,
     0,
     {4, 4, 0, 12, 8, 1},
     8,
     12,
     false},
    {"TypelessIntoTyped",
     Rgba8Typeless,
     Rgba8,
     Default,
     Default,
     1,
     1,
     0,
     0,
     0,
     0,
     {0, 0, 0, 8, 1, 1},
     0,
     7,
     false},
};

INSTANTIATE_TEST_SUITE_P(D3D11, RegionCopies, ::testing::ValuesIn(CopyCases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ContentsTest, BufferRegionsCopyToTheirOffset) {
  std::vector<std::uint8_t> source(64), expected(64);
  for (std::size_t i = 0; i < 64; ++i) {
    source[i] = static_cast<std::uint8_t>(i);
    // Runs from 255 down to 192, apart from the source's 0 to 63.
    expected[i] = static_cast<std::uint8_t>(255 - i);
  }
  ComRef<ID3D11Buffer> from, to;
  ASSERT_TRUE(Succeeded(
      CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, source.data(), 64, from)));
  ASSERT_TRUE(Succeeded(
      CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, expected.data(), 64, to)));
  const D3D11_BOX box{4, 0, 0, 16, 1, 1};
  // DstX is a byte offset for buffers: bytes 4 to 15 of the source land at 20 to 31.
  context->CopySubresourceRegion(to.Get(), 0, 20, 0, 0, from.Get(), 0, &box);
  std::memcpy(&expected[20], &source[4], 12);
  EXPECT_EQ(expected, ReadBufferBytes(device.Get(), context.Get(), to.Get()));
}

// ---- Maps of textures -------------------------------------------------------------

// Each discard-map of a dynamic texture hands out memory whose rows are
// RowPitch apart; what was written before each unmap is what the copies
// recorded after it read, though all run in one submission.
TEST_F(ContentsTest, ADynamicTextureTakesEachDiscardMapsContents) {
  // Six texels make rows of 24 bytes, a width a driver may well pad, which puts RowPitch to use.
  D3D11_TEXTURE2D_DESC desc =
      TextureDesc(DXGI_FORMAT_R8G8B8A8_UNORM, 6, 5, 1, 1, D3D11_BIND_SHADER_RESOURCE);
  desc.Usage = D3D11_USAGE_DYNAMIC;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  ComRef<ID3D11Texture2D> texture;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, nullptr, texture.Put())));
  D3D11_TEXTURE2D_DESC copyDesc = TextureDesc(DXGI_FORMAT_R8G8B8A8_UNORM, 6, 5, 1, 1, 0);
  std::vector<ComRef<ID3D11Texture2D>> copies(3);
  std::vector<Subresource> written;
  for (UINT round = 0; round < 3; ++round) {
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    ASSERT_EQ(S_OK, context->Map(texture.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    ASSERT_GE(mapped.RowPitch, 6u * 4);
    written.push_back(Pattern(Rgba8, 6, 5, round));
    // Goes row by row because RowPitch may exceed 24; one copy of 120 bytes would then shift each
    // row after the first.
    for (UINT y = 0; y < 5; ++y) {
      std::memcpy(static_cast<std::uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                  written.back().Row(y), 6 * 4);
    }
    // The texture must be unmapped before the context can copy from it.
    context->Unmap(texture.Get(), 0);
    ASSERT_TRUE(Succeeded(device->CreateTexture2D(&copyDesc, nullptr, copies[round].Put())));
    context->CopyResource(copies[round].Get(), texture.Get());
  }
  // Compared after the last round, so that the earlier copies are exposed to later discards.
  // Reading back within the loop would finish each copy before the next map.
  for (UINT round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ExpectContents(copies[round].Get(), Rgba8, {written[round]});
  }
}

// A staging texture maps each mip level of each slice on its own, rows
// RowPitch apart: what WRITE puts there goes to a texture and back, and
// READ_WRITE reads what is there and changes it.
TEST_F(ContentsTest, AStagingTextureMapsEachSubresource) {
  // The mips are 8 x 4, 4 x 2 and 2 x 1, in two slices: six subresources, each mapped on its own.
  D3D11_TEXTURE2D_DESC desc = TextureDesc(DXGI_FORMAT_R8G8B8A8_UNORM, 8, 4, 3, 2, 0);
  desc.Usage = D3D11_USAGE_STAGING;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
  ComRef<ID3D11Texture2D> staging;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, nullptr, staging.Put())));
  const std::vector<Subresource> written = Patterns(Rgba8, desc, 7);
  for (UINT layer = 0; layer < 2; ++layer) {
    for (UINT mip = 0; mip < 3; ++mip) {
      const UINT index = D3D11CalcSubresource(mip, layer, 3);
      D3D11_MAPPED_SUBRESOURCE mapped = {};
      ASSERT_EQ(S_OK, context->Map(staging.Get(), index, D3D11_MAP_WRITE, 0, &mapped));
      ASSERT_GE(mapped.RowPitch, written[index].rowBytes);
      for (UINT y = 0; y < written[index].rows; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                    written[index].Row(y), written[index].rowBytes);
      }
      context->Unmap(staging.Get(), index);
    }
  }
  ComRef<ID3D11Texture2D> texture;
  D3D11_TEXTURE2D_DESC textureDesc = TextureDesc(DXGI_FORMAT_R8G8B8A8_UNORM, 8, 4, 3, 2, 0);
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&textureDesc, nullptr, texture.Put())));
  // The copy goes through a texture of default usage, so this checks that the mapped writes reach
  // the GPU's side.
  context->CopyResource(texture.Get(), staging.Get());
  ExpectContents(texture.Get(), Rgba8, written);

  std::vector<Subresource> expected = written;
  const UINT index = D3D11CalcSubresource(1, 1, 3);
  D3D11_MAPPED_SUBRESOURCE mapped = {};
  ASSERT_EQ(S_OK, context->Map(staging.Get(), index, D3D11_MAP_READ_WRITE, 0, &mapped));
  // The second row of subresource 1 + 1 * 3 = 4, a 4 x 2 mip. It is found through RowPitch, so a
  // wrong pitch shows up in the comparison.
  auto* row = static_cast<std::uint8_t*>(mapped.pData) + mapped.RowPitch;
  EXPECT_EQ(0, std::memcmp(row, expected[index].Row(1), expected[index].rowBytes));
  // The flip changes the byte whatever its value was, and comes after the comparison so that the
  // old contents are read first.
  row[0] ^= 0xff;
  expected[index].Row(1)[0] ^= 0xff;
  context->Unmap(staging.Get(), index);
  // Reads the staging texture itself: the one byte is changed, and the other subresources still
  // hold what the first maps wrote.
  ExpectContents(staging.Get(), Rgba8, expected);
}

}  // namespace
