// Paths a program may take that the viewer does not: state changed between
// two draws of one recording (a vertex stride, the render target), and
// dynamic memory discarded after a flush or past one piece of upload
// memory in one recording.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "d3d11fixture.h"

namespace {

// A quad over the columns from left to right (in normalised x), each vertex
// written at the given stride: position, colour, then padding.
std::vector<std::uint8_t> PaddedQuad(float left, float right, Color c, UINT stride) {
  const ColorVertex corners[6] = {{left, -1, 0.5f, c}, {left, 1, 0.5f, c},  {right, 1, 0.5f, c},
                                  {left, -1, 0.5f, c}, {right, 1, 0.5f, c}, {right, -1, 0.5f, c}};
  std::vector<std::uint8_t> bytes(6 * stride, 0xCD);
  for (int i = 0; i < 6; ++i) {
    std::memcpy(&bytes[i * stride], &corners[i], sizeof(ColorVertex));
  }
  return bytes;
}

TEST_F(D3D11Test, DrawsFollowAVertexStrideThatChangesBetweenThem) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  const struct { UINT first, second; } cases[] = {{28, 32}, {32, 28}, {28, 60}, {44, 44}};
  for (const auto& c : cases) {
    SCOPED_TRACE("strides " + std::to_string(c.first) + ", " + std::to_string(c.second));
    Clear(ViewerBlue);
    const UINT strides[2] = {c.first, c.second};
    const float lefts[2] = {-1, 0};
    const Color colors[2] = {Red, Green};
    for (int draw = 0; draw < 2; ++draw) {
      const std::vector<std::uint8_t> quad =
          PaddedQuad(lefts[draw], lefts[draw] + 1, colors[draw], strides[draw]);
      ComRef<ID3D11Buffer> vertices;
      ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, quad.data(),
                                         static_cast<UINT>(quad.size()), vertices)));
      ID3D11Buffer* buffer = vertices.Get();
      UINT offset = 0;
      context->IASetVertexBuffers(0, 1, &buffer, &strides[draw], &offset);
      context->Draw(6, 0);
    }
    Image image = ReadBack();
    EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height}), Red);
    EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), Green);
  }
}

// A second target bound between two draws takes the second draw only; the
// first keeps what was drawn into it before the switch, and each keeps its
// own clear elsewhere.
TEST_F(D3D11Test, DrawsFollowARenderTargetSwitchedBetweenThem) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  D3D11_TEXTURE2D_DESC desc;
  renderTarget->GetDesc(&desc);
  ComRef<ID3D11Texture2D> second;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, nullptr, second.Put())));
  ComRef<ID3D11RenderTargetView> secondView;
  ASSERT_TRUE(Succeeded(device->CreateRenderTargetView(second.Get(), nullptr, secondView.Put())));
  const float black[4] = {0, 0, 0, 1};
  context->ClearRenderTargetView(secondView.Get(), black);
  Clear(ViewerBlue);

  ASSERT_NO_FATAL_FAILURE(DrawColorVertices({{-1, -1, 0.5f, Red},
                                             {-1, 1, 0.5f, Red},
                                             {0, 1, 0.5f, Red},
                                             {-1, -1, 0.5f, Red},
                                             {0, 1, 0.5f, Red},
                                             {0, -1, 0.5f, Red}}));
  ID3D11RenderTargetView* views[] = {secondView.Get()};
  context->OMSetRenderTargets(1, views, depthStencilView.Get());
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices({{0, -1, 0.5f, Green},
                                             {0, 1, 0.5f, Green},
                                             {1, 1, 0.5f, Green},
                                             {0, -1, 0.5f, Green},
                                             {1, 1, 0.5f, Green},
                                             {1, -1, 0.5f, Green}}));
  views[0] = renderTargetView.Get();
  context->OMSetRenderTargets(1, views, depthStencilView.Get());

  Image first = ReadBack();
  EXPECT_RECT_COLOR(first, (PixelRect{0, 0, Width / 2, Height}), Red);
  EXPECT_RECT_COLOR(first, (PixelRect{Width / 2, 0, Width, Height}), ViewerBlue);
  Image other = ReadColors(device.Get(), context.Get(), second.Get());
  EXPECT_RECT_COLOR(other, (PixelRect{0, 0, Width / 2, Height}), Black);
  EXPECT_RECT_COLOR(other, (PixelRect{Width / 2, 0, Width, Height}), Green);
}

// WRITE_DISCARD before each draw: every draw keeps the vertices it was
// given, also across a Flush, and when the buffers of one recording take
// more memory than one piece of the platform's upload memory holds.
TEST_F(D3D11Test, EachDiscardKeepsTheVerticesOfTheDrawBeforeIt) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  const UINT stride = sizeof(ColorVertex), offset = 0;
  const struct {
    const char* what;
    UINT bytes;  // the buffer's size; the quad fills its start
    bool flush;  // between draws
  } cases[] = {
      {"a flush between draws", 6 * stride, true},
      {"four MiB in one recording", 512u << 10, false},
      {"four MiB with flushes", 512u << 10, true},
  };
  const int Columns = 8;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComRef<ID3D11Buffer> vertices;
    ASSERT_TRUE(Succeeded(
        CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DYNAMIC, nullptr, c.bytes, vertices)));
    ID3D11Buffer* buffer = vertices.Get();
    context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    Clear(ViewerBlue);
    for (int i = 0; i < Columns; ++i) {
      const float left = -1 + 2.0f * i / Columns;
      const Color color{(i + 1) / 8.0f, 1 - i / 8.0f, (i % 2) * 1.0f, 1};
      const std::vector<std::uint8_t> quad = PaddedQuad(left, left + 2.0f / Columns, color, stride);
      D3D11_MAPPED_SUBRESOURCE mapped;
      ASSERT_TRUE(Succeeded(context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)));
      std::memcpy(mapped.pData, quad.data(), quad.size());
      // The rest of the buffer written too, as a program filling it would.
      std::memset(static_cast<std::uint8_t*>(mapped.pData) + quad.size(), i, c.bytes - quad.size());
      context->Unmap(buffer, 0);
      context->Draw(6, 0);
      if (c.flush) {
        context->Flush();
      }
    }
    Image image = ReadBack();
    for (int i = 0; i < Columns; ++i) {
      SCOPED_TRACE(i);
      const Color color{(i + 1) / 8.0f, 1 - i / 8.0f, (i % 2) * 1.0f, 1};
      EXPECT_RECT_COLOR(image, (PixelRect{8u * i, 0, 8u * i + 8, Height}), color);
    }
  }
}

}  // namespace
