#pragma once

#include <cstdint>

#include <d3d11.h>

#include "boundref.h"

class D3D11BlendState;
class D3D11Buffer;
class D3D11DepthStencilState;
class D3D11DepthStencilView;
class D3D11InputLayout;
class D3D11PixelShader;
class D3D11RasterizerState;
class D3D11RenderTargetView;
class D3D11SamplerState;
class D3D11ShaderResourceView;
class D3D11VertexShader;

// What is bound to the immediate context, with a private reference to each
// object (see BoundRef), and which parts changed since the context last
// drew: a setter that binds what is bound already changes nothing. Setters
// answer the rule a call breaks, or null; Direct3D's debug layer reports
// such calls, and what is in range is still bound.
class BoundState {
public:
  static constexpr UINT VertexSlots = D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;
  static constexpr UINT ConstantSlots = D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
  static constexpr UINT TargetSlots = D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT;
  static constexpr UINT ResourceSlots = D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT;
  static constexpr UINT SamplerSlots = D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT;
  // The stages that have slots of their own: vertex (0) and pixel (1).
  static constexpr UINT Stages = 2;

  // The parts a draw rebuilds from when they changed.
  enum Part : std::uint32_t {
    Programs = 1u << 0,       // either shader
    VertexInput = 1u << 1,    // input layout or a vertex buffer's stride
    VertexBuffers = 1u << 2,  // a vertex buffer or offset
    IndexBuffer = 1u << 3,
    Topology = 1u << 4,
    Constants = 1u << 5,
    Targets = 1u << 6,       // the views
    DepthStencil = 1u << 7,  // the state object
    StencilRef = 1u << 8,
    Rasterizer = 1u << 9,
    Viewport = 1u << 10,
    Blend = 1u << 11,  // the state object or the sample mask
    BlendFactor = 1u << 12,
    ShaderResources = 1u << 13,
    Samplers = 1u << 14,
    Scissor = 1u << 15,
    Everything = ~0u,
  };

  struct VertexBinding {
    BoundRef<D3D11Buffer> buffer;
    UINT stride = 0;
    UINT offset = 0;
  };

  const char* SetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers,
                               const UINT* strides, const UINT* offsets);
  const char* SetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset);
  void SetTopology(D3D11_PRIMITIVE_TOPOLOGY value);
  void SetInputLayout(ID3D11InputLayout* layout);
  void SetVertexShader(ID3D11VertexShader* shader);
  void SetPixelShader(ID3D11PixelShader* shader);
  // stage: the vertex stage's slots (true) or the pixel stage's.
  const char* SetConstantBuffers(bool vertexStage, UINT startSlot, UINT numBuffers,
                                 ID3D11Buffer* const* buffers);
  // A view whose resource is bound for output is bound as null instead, as
  // the Direct3D runtime does; *hazard then says so.
  const char* SetShaderResources(UINT stage, UINT startSlot, UINT numViews,
                                 ID3D11ShaderResourceView* const* views, const char** hazard);
  const char* SetSamplers(UINT stage, UINT startSlot, UINT numSamplers,
                          ID3D11SamplerState* const* samplers);
  // Unbinds from every stage the shader resource views of what is now
  // bound for output, as the Direct3D runtime does; *hazard then says so.
  const char* SetRenderTargets(UINT numViews, ID3D11RenderTargetView* const* views,
                               ID3D11DepthStencilView* depthView, const char** hazard);
  // A null factor is (1, 1, 1, 1), as in Direct3D.
  void SetBlendState(ID3D11BlendState* state, const FLOAT factor[4], UINT mask);
  void SetDepthStencilState(ID3D11DepthStencilState* state, UINT reference);
  void SetRasterizerState(ID3D11RasterizerState* state);
  // More than the 16 slots is refused and changes nothing, as in Direct3D.
  const char* SetViewports(UINT numViewports, const D3D11_VIEWPORT* viewports);
  const char* SetScissorRects(UINT numRects, const D3D11_RECT* rects);

  // The getters hand out a reference of the program's own with each object;
  // slots past the last read as null or zero, as Direct3D answers.
  void GetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer** buffers, UINT* strides,
                        UINT* offsets) const;
  void GetIndexBuffer(ID3D11Buffer** buffer, DXGI_FORMAT* format, UINT* offset) const;
  void GetInputLayout(ID3D11InputLayout** layout) const;
  void GetVertexShader(ID3D11VertexShader** shader) const;
  void GetPixelShader(ID3D11PixelShader** shader) const;
  void GetConstantBuffers(bool vertexStage, UINT startSlot, UINT numBuffers,
                          ID3D11Buffer** buffers) const;
  void GetShaderResources(UINT stage, UINT startSlot, UINT numViews,
                          ID3D11ShaderResourceView** views) const;
  void GetSamplers(UINT stage, UINT startSlot, UINT numSamplers,
                   ID3D11SamplerState** samplers) const;
  void GetRenderTargets(UINT numViews, ID3D11RenderTargetView** views,
                        ID3D11DepthStencilView** depthView) const;
  void GetBlendState(ID3D11BlendState** state, FLOAT factor[4], UINT* mask) const;
  void GetDepthStencilState(ID3D11DepthStencilState** state, UINT* reference) const;
  void GetRasterizerState(ID3D11RasterizerState** state) const;
  void GetViewports(UINT* numViewports, D3D11_VIEWPORT* viewports) const;
  void GetScissorRects(UINT* numRects, D3D11_RECT* rects) const;

  // Direct3D's state after ClearState: nothing bound.
  void Clear();

  std::uint32_t Changed() const { return changed; }
  void Drawn() { changed = 0; }

  BoundRef<D3D11InputLayout> inputLayout;
  VertexBinding vertexBuffers[VertexSlots];
  BoundRef<D3D11Buffer> indexBuffer;
  DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
  UINT indexOffset = 0;
  D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  BoundRef<D3D11VertexShader> vertexShader;
  BoundRef<D3D11PixelShader> pixelShader;
  BoundRef<D3D11Buffer> vertexConstants[ConstantSlots];
  BoundRef<D3D11Buffer> pixelConstants[ConstantSlots];
  BoundRef<D3D11ShaderResourceView> shaderResources[Stages][ResourceSlots];
  // One past each stage's highest bound view, so that searches stop there.
  UINT shaderResourceEnd[Stages] = {};
  BoundRef<D3D11SamplerState> samplers[Stages][SamplerSlots];
  BoundRef<D3D11RenderTargetView> renderTargets[TargetSlots];
  UINT renderTargetCount = 0;
  BoundRef<D3D11DepthStencilView> depthStencil;
  BoundRef<D3D11BlendState> blendState;
  FLOAT blendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  UINT sampleMask = D3D11_DEFAULT_SAMPLE_MASK;
  BoundRef<D3D11DepthStencilState> depthStencilState;
  UINT stencilRef = 0;
  BoundRef<D3D11RasterizerState> rasterizerState;
  // All are kept for the getters; a program without a viewport index (no
  // geometry program) draws with the first viewport and scissor rect only.
  static constexpr UINT ViewportSlots = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
  D3D11_VIEWPORT viewports[ViewportSlots] = {};
  UINT viewportCount = 0;
  D3D11_RECT scissorRects[ViewportSlots] = {};
  UINT scissorCount = 0;

private:
  // Whether view sees a subresource that a bound target or depth-stencil
  // view sees.
  bool BoundForOutput(const D3D11ShaderResourceView& view) const;

  std::uint32_t changed = Everything;
};
