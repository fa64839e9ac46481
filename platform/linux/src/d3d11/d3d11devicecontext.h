#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include <d3d11.h>
#include <vulkan/vulkan.h>

#include "common/platformcall.h"
#include "common/privatedata.h"
#include "vulkan/gpupipelines.h"
#include "boundstate.h"
#include "deviceservices.h"
#include "occlusioncounter.h"
#include "pipelinekey.h"
#include "recordedstate.h"
#include "renderingscope.h"
#include "resourcecontents.h"

class D3D11BlendState;
class D3D11Buffer;
class D3D11DepthStencilState;
class D3D11DepthStencilView;
class D3D11InputLayout;
class D3D11PixelShader;
class D3D11Query;
class D3D11RasterizerState;
class D3D11RenderTargetView;
class D3D11SamplerState;
class D3D11ShaderResourceView;
class D3D11Texture2D;
class D3D11VertexShader;
class GpuImageView;
struct GpuSubmitSync;

// The immediate context: its COM face, and the draws, maps, copies and
// submissions it records into the device's command stream. What is bound
// is kept in a BoundState, the open rendering and its deferred clears in a
// RenderingScope, and a draw rebuilds the parts of its pipeline key whose
// bound state changed (see PipelineKey). Submits when the CPU must see
// results (a read map) or when asked to (Flush, or a presentation). Throws
// nothing: what fails does nothing, and a debug device says why.
//
// Owned by its device. Its references are counted apart from the device's,
// and each one also holds the device, as in Direct3D.
class D3D11DeviceContext final : public PrivateData<ID3D11DeviceContext> {
public:
  explicit D3D11DeviceContext(DeviceServices* device);
  ~D3D11DeviceContext();
  D3D11DeviceContext(const D3D11DeviceContext&) = delete;
  D3D11DeviceContext& operator=(const D3D11DeviceContext&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  void STDMETHODCALLTYPE GetDevice(ID3D11Device** device) override;

  void STDMETHODCALLTYPE VSSetConstantBuffers(UINT startSlot, UINT numBuffers,
                                              ID3D11Buffer* const* buffers) override;
  void STDMETHODCALLTYPE PSSetShaderResources(UINT startSlot, UINT numViews,
                                              ID3D11ShaderResourceView* const* views) override;
  void STDMETHODCALLTYPE PSSetShader(ID3D11PixelShader* shader, ID3D11ClassInstance* const*,
                                     UINT) override;
  void STDMETHODCALLTYPE PSSetSamplers(UINT startSlot, UINT numSamplers,
                                       ID3D11SamplerState* const* samplers) override;
  void STDMETHODCALLTYPE VSSetShader(ID3D11VertexShader* shader, ID3D11ClassInstance* const*,
                                     UINT) override;
  void STDMETHODCALLTYPE DrawIndexed(UINT indexCount, UINT startIndexLocation,
                                     INT baseVertexLocation) override;
  void STDMETHODCALLTYPE Draw(UINT vertexCount, UINT startVertexLocation) override;
  HRESULT STDMETHODCALLTYPE Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType,
                                UINT mapFlags, D3D11_MAPPED_SUBRESOURCE* mapped) override;
  void STDMETHODCALLTYPE Unmap(ID3D11Resource* resource, UINT subresource) override;
  void STDMETHODCALLTYPE PSSetConstantBuffers(UINT startSlot, UINT numBuffers,
                                              ID3D11Buffer* const* buffers) override;
  void STDMETHODCALLTYPE IASetInputLayout(ID3D11InputLayout* layout) override;
  void STDMETHODCALLTYPE IASetVertexBuffers(UINT startSlot, UINT numBuffers,
                                            ID3D11Buffer* const* buffers, const UINT* strides,
                                            const UINT* offsets) override;
  void STDMETHODCALLTYPE IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format,
                                          UINT offset) override;
  void STDMETHODCALLTYPE DrawIndexedInstanced(UINT indexCountPerInstance, UINT instanceCount,
                                              UINT startIndexLocation, INT baseVertexLocation,
                                              UINT startInstanceLocation) override;
  void STDMETHODCALLTYPE DrawInstanced(UINT vertexCountPerInstance, UINT instanceCount,
                                       UINT startVertexLocation,
                                       UINT startInstanceLocation) override;
  void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) override;
  void STDMETHODCALLTYPE VSSetShaderResources(UINT startSlot, UINT numViews,
                                              ID3D11ShaderResourceView* const* views) override;
  void STDMETHODCALLTYPE VSSetSamplers(UINT startSlot, UINT numSamplers,
                                       ID3D11SamplerState* const* samplers) override;
  void STDMETHODCALLTYPE Begin(ID3D11Asynchronous* async) override;
  void STDMETHODCALLTYPE End(ID3D11Asynchronous* async) override;
  HRESULT STDMETHODCALLTYPE GetData(ID3D11Asynchronous* async, void* data, UINT dataSize,
                                    UINT getDataFlags) override;
  void STDMETHODCALLTYPE SetPredication(ID3D11Predicate* predicate, BOOL predicateValue) override;
  void STDMETHODCALLTYPE OMSetRenderTargets(UINT numViews, ID3D11RenderTargetView* const* views,
                                            ID3D11DepthStencilView* depthView) override;
  void STDMETHODCALLTYPE OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4],
                                         UINT sampleMask) override;
  void STDMETHODCALLTYPE OMSetDepthStencilState(ID3D11DepthStencilState* state,
                                                UINT stencilRef) override;
  void STDMETHODCALLTYPE RSSetState(ID3D11RasterizerState* state) override;
  void STDMETHODCALLTYPE RSSetViewports(UINT numViewports,
                                        const D3D11_VIEWPORT* viewports) override;
  void STDMETHODCALLTYPE RSSetScissorRects(UINT numRects, const D3D11_RECT* rects) override;
  void STDMETHODCALLTYPE CopySubresourceRegion(ID3D11Resource* destination,
                                               UINT destinationSubresource, UINT dstX, UINT dstY,
                                               UINT dstZ, ID3D11Resource* source,
                                               UINT sourceSubresource,
                                               const D3D11_BOX* sourceBox) override;
  void STDMETHODCALLTYPE CopyResource(ID3D11Resource* destination, ID3D11Resource* source) override;
  void STDMETHODCALLTYPE ResolveSubresource(ID3D11Resource* destination,
                                            UINT destinationSubresource, ID3D11Resource* source,
                                            UINT sourceSubresource, DXGI_FORMAT format) override;
  void STDMETHODCALLTYPE UpdateSubresource(ID3D11Resource* destination, UINT destinationSubresource,
                                           const D3D11_BOX* destinationBox, const void* sourceData,
                                           UINT sourceRowPitch, UINT sourceDepthPitch) override;
  void STDMETHODCALLTYPE ClearRenderTargetView(ID3D11RenderTargetView* view,
                                               const FLOAT colorRGBA[4]) override;
  void STDMETHODCALLTYPE ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags,
                                               FLOAT depth, UINT8 stencil) override;
  void STDMETHODCALLTYPE GenerateMips(ID3D11ShaderResourceView* view) override;
  void STDMETHODCALLTYPE OMGetRenderTargets(UINT numViews, ID3D11RenderTargetView** views,
                                            ID3D11DepthStencilView** depthView) override;
  void STDMETHODCALLTYPE OMGetBlendState(ID3D11BlendState** state, FLOAT blendFactor[4],
                                         UINT* sampleMask) override;
  void STDMETHODCALLTYPE OMGetDepthStencilState(ID3D11DepthStencilState** state,
                                                UINT* stencilRef) override;
  void STDMETHODCALLTYPE RSGetState(ID3D11RasterizerState** state) override;
  void STDMETHODCALLTYPE RSGetViewports(UINT* numViewports, D3D11_VIEWPORT* viewports) override;
  void STDMETHODCALLTYPE RSGetScissorRects(UINT* numRects, D3D11_RECT* rects) override;
  void STDMETHODCALLTYPE VSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                              ID3D11Buffer** buffers) override;
  void STDMETHODCALLTYPE PSGetShaderResources(UINT startSlot, UINT numViews,
                                              ID3D11ShaderResourceView** views) override;
  void STDMETHODCALLTYPE PSGetShader(ID3D11PixelShader** shader, ID3D11ClassInstance** instances,
                                     UINT* numInstances) override;
  void STDMETHODCALLTYPE PSGetSamplers(UINT startSlot, UINT numSamplers,
                                       ID3D11SamplerState** samplers) override;
  void STDMETHODCALLTYPE VSGetShader(ID3D11VertexShader** shader, ID3D11ClassInstance** instances,
                                     UINT* numInstances) override;
  void STDMETHODCALLTYPE PSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                              ID3D11Buffer** buffers) override;
  void STDMETHODCALLTYPE IAGetInputLayout(ID3D11InputLayout** layout) override;
  void STDMETHODCALLTYPE IAGetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer** buffers,
                                            UINT* strides, UINT* offsets) override;
  void STDMETHODCALLTYPE IAGetIndexBuffer(ID3D11Buffer** buffer, DXGI_FORMAT* format,
                                          UINT* offset) override;
  void STDMETHODCALLTYPE IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology) override;
  void STDMETHODCALLTYPE VSGetShaderResources(UINT startSlot, UINT numViews,
                                              ID3D11ShaderResourceView** views) override;
  void STDMETHODCALLTYPE VSGetSamplers(UINT startSlot, UINT numSamplers,
                                       ID3D11SamplerState** samplers) override;
  void STDMETHODCALLTYPE GetPredication(ID3D11Predicate** predicate, BOOL* predicateValue) override;
  void STDMETHODCALLTYPE ClearState() override;
  void STDMETHODCALLTYPE Flush() override;
  D3D11_DEVICE_CONTEXT_TYPE STDMETHODCALLTYPE GetType() override {
    return D3D11_DEVICE_CONTEXT_IMMEDIATE;
  }
  UINT STDMETHODCALLTYPE GetContextFlags() override { return 0; }
  HRESULT STDMETHODCALLTYPE FinishCommandList(BOOL, ID3D11CommandList** list) override;

  // Ends any rendering and submits what is recorded; a swap chain passes
  // the semaphores of its image. The image must be in the layout it needs
  // (see GpuImage::Transition on Recorder()) before this is called.
  VkResult Submit(const GpuSubmitSync* sync);
  // Submits, then waits until the GPU has run everything.
  VkResult Finish();
  // The open recording outside any rendering, for work such as a
  // presentation's layout change.
  VkCommandBuffer Recorder();

private:
  // A draw's steps, in the order Prepare takes them. Each that can drop
  // the draw answers the rule that drops it, or null.
  //
  // Checks what a draw needs and records what changed since the last one;
  // false (with the rule on a debug device) when the draw is dropped.
  bool Prepare(const char* call, bool indexed, VkCommandBuffer* commands);
  // What any draw needs bound: a vertex shader, a viewport and, for an
  // indexed draw, an index buffer of an index format.
  const char* CheckBound(bool indexed) const;
  // Rebuilds the parts of the pipeline key whose bound state changed, and
  // the binding layout when the programs did.
  const char* UpdateKey(std::uint32_t changed);
  // The bound state as the pipeline key is built from it.
  PipelineKey::Source KeySource(std::uint32_t changed);
  // Finds the binding layout of the bound programs and what fills each of
  // its bindings (bindingsBroken when there is none).
  void UpdateBindings();
  // The open recording, with the bound targets' rendering begun in it.
  const char* OpenRendering(std::uint32_t changed, VkCommandBuffer* commands);
  // Moves each texture a draw reads to the layout shaders read it in,
  // outside any rendering; a barrier only where the use changed.
  void PrepareImages(VkCommandBuffer commands);
  const char* FindPipeline();
  // Records what the recording does not have yet: the pipeline, its
  // dynamic state, the buffers and the descriptors.
  void BindPipeline(VkCommandBuffer commands);
  void BindVertexBuffers(VkCommandBuffer commands);
  void BindIndexBuffer(VkCommandBuffer commands);
  // Pushes the draw's constant buffers, textures and samplers, when any
  // differ from what the recording was last given.
  void PushDescriptors(VkCommandBuffer commands);
  // Direct3D's vertex and instance IDs start at 0 where Vulkan's count from
  // the draw's first vertex and instance: for a program that reads them the
  // bound buffers start that many elements further on instead, and *first
  // and *firstInstance become 0. Where a buffer cannot start there (before
  // its start, or past its end) the draw keeps them.
  void StartAtZero(VkCommandBuffer commands, std::int32_t* first, std::uint32_t* firstInstance);
  void Recorded();
  // Records the copy a dynamic texture's unmap makes.
  void UnmapTexture(D3D11Texture2D& texture);
  // The open recording outside any rendering, with room for an occlusion
  // segment; null when recording fails.
  VkCommandBuffer QueryRecorder();
  // GetData's answer for a query ended since it was made or begun.
  HRESULT ReadQuery(D3D11Query& query, void* data, UINT getDataFlags);
  // Ends any rendering and records the pending clears: what a submission
  // runs is then all recorded.
  void CloseRecording();
  [[gnu::cold]] void Refused(const char* call, const char* rule) const;
  // Runs the program's call as a platform call; what throws ends it as out
  // of memory (the call does nothing, and a debug device says so).
  template <typename Work>
  void Enter(const char* call, Work&& work) {
    GuardedVoid(work, [&] { Refused(call, "out of memory"); });
  }
  void Copy(const char* call, ID3D11Resource* destination, ID3D11Resource* source);
  HRESULT MapResource(const char* call, ID3D11Resource* resource, UINT subresource,
                      D3D11_MAP mapType, UINT mapFlags, D3D11_MAPPED_SUBRESOURCE* mapped);
  // The same, naming object by its debug name.
  [[gnu::cold]] void Refused(const char* call, const char* rule, ID3D11DeviceChild* object) const;

  DeviceServices* device;
  std::atomic<ULONG> references{0};
  const bool debug;

  BoundState state;
  RenderingScope scope;
  ResourceContents contents;
  OcclusionCounter occlusion;

  PipelineKey key;
  const char* bindingsBroken = nullptr;
  GpuRasterState defaultRaster;
  GpuDepthStencilState defaultDepthStencil;
  GpuBlendState defaultBlend;
  // The key's pipeline; null until found again after the key changed.
  VkPipeline pipeline = VK_NULL_HANDLE;
  RecordedState recorded;

  // The descriptor model: the programs' layout (every binding they read,
  // by the fixed rule of ShaderBindings) and, for each binding in order,
  // the slot that fills it. Found when the programs change; a draw fills
  // the bindings from their slots and pushes them in one command.
  struct Fetch {
    std::uint8_t kind;   // GpuBindingLayout::Kind
    std::uint8_t stage;  // BoundState's stage
    std::uint16_t slot;
    VkImageViewType type;  // an image's declared kind of view
  };
  const GpuBindingLayout* bindingLayout = nullptr;
  Fetch fetches[GpuMaxBindings] = {};
  std::uint8_t imageFetches[GpuMaxBindings] = {};  // the fetches of images
  std::uint32_t imageFetchCount = 0;

  // Draws recorded since the last submission: a program that never reads
  // back or presents still has its work submitted now and then.
  UINT pendingDraws = 0;
};
