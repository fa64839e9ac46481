#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include <d3d11.h>
#include <vulkan/vulkan.h>

#include "boundref.h"
#include "d3d11device.h"

class D3D11Buffer;
class D3D11DepthStencilState;
class D3D11DepthStencilView;
class D3D11InputLayout;
class D3D11PixelShader;
class D3D11RasterizerState;
class D3D11RenderTargetView;
class D3D11Texture2D;
class D3D11VertexShader;
class GpuBuffer;
class GpuImage;
class GpuImageView;
struct GpuSubmitSync;

// The immediate context: keeps the bound state and records Vulkan commands
// into the device's command stream, building pipelines from the bound state
// at draw time. Submits when the CPU must see results (a read map) or when
// asked to (Flush, or a presentation).
//
// Owned by its device. Its references are counted apart from the device's,
// and each one also holds the device, as in Direct3D.
class D3D11DeviceContext final : public ID3D11DeviceContext {
public:
  explicit D3D11DeviceContext(D3D11Device* device);
  ~D3D11DeviceContext();
  D3D11DeviceContext(const D3D11DeviceContext&) = delete;
  D3D11DeviceContext& operator=(const D3D11DeviceContext&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  void STDMETHODCALLTYPE GetDevice(ID3D11Device** device) override;
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override {
    return E_NOTIMPL;
  }

  void STDMETHODCALLTYPE VSSetConstantBuffers(UINT startSlot, UINT numBuffers,
                                              ID3D11Buffer* const* buffers) override;
  void STDMETHODCALLTYPE PSSetShader(ID3D11PixelShader* shader, ID3D11ClassInstance* const*,
                                     UINT) override;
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
  void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) override;
  void STDMETHODCALLTYPE OMSetRenderTargets(UINT numViews, ID3D11RenderTargetView* const* views,
                                            ID3D11DepthStencilView* depthView) override;
  void STDMETHODCALLTYPE OMSetDepthStencilState(ID3D11DepthStencilState* state,
                                                UINT stencilRef) override;
  void STDMETHODCALLTYPE RSSetState(ID3D11RasterizerState* state) override;
  void STDMETHODCALLTYPE RSSetViewports(UINT numViewports,
                                        const D3D11_VIEWPORT* viewports) override;
  void STDMETHODCALLTYPE CopyResource(ID3D11Resource* destination, ID3D11Resource* source) override;
  void STDMETHODCALLTYPE ClearRenderTargetView(ID3D11RenderTargetView* view,
                                               const FLOAT colorRGBA[4]) override;
  void STDMETHODCALLTYPE ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags,
                                               FLOAT depth, UINT8 stencil) override;
  void STDMETHODCALLTYPE OMGetRenderTargets(UINT numViews, ID3D11RenderTargetView** views,
                                            ID3D11DepthStencilView** depthView) override;
  void STDMETHODCALLTYPE OMGetDepthStencilState(ID3D11DepthStencilState** state,
                                                UINT* stencilRef) override;
  void STDMETHODCALLTYPE RSGetState(ID3D11RasterizerState** state) override;
  void STDMETHODCALLTYPE RSGetViewports(UINT* numViewports, D3D11_VIEWPORT* viewports) override;
  void STDMETHODCALLTYPE VSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                              ID3D11Buffer** buffers) override;
  void STDMETHODCALLTYPE PSGetShader(ID3D11PixelShader** shader, ID3D11ClassInstance** instances,
                                     UINT* numInstances) override;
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
  void STDMETHODCALLTYPE ClearState() override;
  void STDMETHODCALLTYPE Flush() override;
  D3D11_DEVICE_CONTEXT_TYPE STDMETHODCALLTYPE GetType() override {
    return D3D11_DEVICE_CONTEXT_IMMEDIATE;
  }
  UINT STDMETHODCALLTYPE GetContextFlags() override { return 0; }
  HRESULT STDMETHODCALLTYPE FinishCommandList(BOOL, ID3D11CommandList** list) override;

  // Device-side work that has to go through the command stream.
  VkResult UploadBuffer(const std::shared_ptr<GpuBuffer>& buffer, const void* data,
                        VkDeviceSize size);
  VkResult UploadImage(D3D11Texture2D& texture, const D3D11_SUBRESOURCE_DATA* data);
  VkResult ZeroImage(const std::shared_ptr<GpuImage>& image);

  // Ends any rendering and submits what is recorded; a swap chain passes
  // the semaphores of its image. The image must be in the layout it needs
  // (see GpuImage::Transition on Recorder()) before this is called.
  VkResult Submit(const GpuSubmitSync* sync);
  // The open recording outside any rendering, for work such as a
  // presentation's layout change.
  VkCommandBuffer Recorder();

private:
  struct VertexBinding {
    BoundRef<D3D11Buffer> buffer;
    UINT stride = 0;
    UINT offset = 0;
  };

  // A clear not recorded yet: the next rendering that has its view as a
  // whole attachment clears it as it loads, which costs no pass of its own;
  // anything else that may touch the image records it first.
  struct PendingClear {
    std::shared_ptr<GpuImageView> view;
    VkImageAspectFlags aspects = 0;
    VkClearValue value{};
  };
  static constexpr UINT MaxPendingClears = D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT + 1;

  void EndRendering();
  bool BeginRendering(VkCommandBuffer commands);
  bool Prepare(VkCommandBuffer* commands, bool indexed);
  void Recorded();
  void Keep(const std::shared_ptr<GpuImageView>& view);
  void DeferClear(const std::shared_ptr<GpuImageView>& view, VkImageAspectFlags aspects,
                  const VkClearValue& value);
  // Records every pending clear on its own.
  void RecordClears(VkCommandBuffer commands);
  void RecordClear(VkCommandBuffer commands, PendingClear& clear);
  VkResult Finish();

  D3D11Device* device;
  std::atomic<ULONG> references{0};

  BoundRef<D3D11InputLayout> inputLayout;
  VertexBinding vertexBuffers[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT];
  BoundRef<D3D11Buffer> indexBuffer;
  DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
  UINT indexOffset = 0;
  D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  BoundRef<D3D11VertexShader> vertexShader;
  BoundRef<D3D11PixelShader> pixelShader;
  BoundRef<D3D11Buffer> vertexConstants[D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT];
  BoundRef<D3D11Buffer> pixelConstants[D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT];
  BoundRef<D3D11RenderTargetView> renderTargets[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT];
  UINT renderTargetCount = 0;
  BoundRef<D3D11DepthStencilView> depthStencil;
  BoundRef<D3D11DepthStencilState> depthStencilState;
  UINT stencilRef = 0;
  BoundRef<D3D11RasterizerState> rasterizerState;
  D3D11_VIEWPORT viewport{};
  UINT viewportCount = 0;

  // The attachments of the rendering that is open, if one is. No clear is
  // pending while one is open.
  bool rendering = false;
  // Draws recorded since the last submission: a program that never reads
  // back or presents still has its work submitted now and then.
  UINT pendingDraws = 0;
  std::shared_ptr<GpuImageView> renderingColors[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT];
  UINT renderingColorCount = 0;
  std::shared_ptr<GpuImageView> renderingDepth;
  VkExtent2D renderArea{};
  PendingClear pendingClears[MaxPendingClears];
  UINT pendingClearCount = 0;
};
