#include "d3d11devicecontext.h"

#include <algorithm>
#include <cstring>

#include "../common/faultpoints.h"
#include "../common/liveobjects.h"
#include "../vulkan/gpubuffer.h"
#include "../vulkan/gpucommands.h"
#include "../vulkan/gpudevice.h"
#include "../vulkan/gpuimage.h"
#include "../vulkan/gpupipelines.h"
#include "../vulkan/gpuuploadring.h"
#include "d3d11depthstencilstate.h"
#include "d3d11depthstencilview.h"
#include "d3d11inputlayout.h"
#include "d3d11pixelshader.h"
#include "d3d11rasterizerstate.h"
#include "d3d11rendertargetview.h"
#include "d3d11vertexshader.h"
#include "devicerecord.h"
#include "formattable.h"
#include "resourcecast.h"

namespace {

// Direct3D's defaults for a null state object.
const D3D11_RASTERIZER_DESC DefaultRasterizer = {
    D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0.0f, 0.0f, TRUE, FALSE, FALSE, FALSE};
const D3D11_DEPTH_STENCIL_DESC DefaultDepthStencil = {
    TRUE,
    D3D11_DEPTH_WRITE_MASK_ALL,
    D3D11_COMPARISON_LESS,
    FALSE,
    D3D11_DEFAULT_STENCIL_READ_MASK,
    D3D11_DEFAULT_STENCIL_WRITE_MASK,
    {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS},
    {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS}};

VkStencilOp StencilOp(D3D11_STENCIL_OP op) {
  switch (op) {
    case D3D11_STENCIL_OP_ZERO: return VK_STENCIL_OP_ZERO;
    case D3D11_STENCIL_OP_REPLACE: return VK_STENCIL_OP_REPLACE;
    case D3D11_STENCIL_OP_INCR_SAT: return VK_STENCIL_OP_INCREMENT_AND_CLAMP;
    case D3D11_STENCIL_OP_DECR_SAT: return VK_STENCIL_OP_DECREMENT_AND_CLAMP;
    case D3D11_STENCIL_OP_INVERT: return VK_STENCIL_OP_INVERT;
    case D3D11_STENCIL_OP_INCR: return VK_STENCIL_OP_INCREMENT_AND_WRAP;
    case D3D11_STENCIL_OP_DECR: return VK_STENCIL_OP_DECREMENT_AND_WRAP;
    default: return VK_STENCIL_OP_KEEP;
  }
}

// The two enumerations list the same comparisons in the same order.
VkCompareOp CompareOp(D3D11_COMPARISON_FUNC func) {
  return static_cast<VkCompareOp>(func - D3D11_COMPARISON_NEVER);
}

VkStencilOpState StencilFace(const D3D11_DEPTH_STENCILOP_DESC& face, UINT8 readMask,
                             UINT8 writeMask) {
  VkStencilOpState state{};
  state.failOp = StencilOp(face.StencilFailOp);
  state.passOp = StencilOp(face.StencilPassOp);
  state.depthFailOp = StencilOp(face.StencilDepthFailOp);
  state.compareOp = CompareOp(face.StencilFunc);
  state.compareMask = readMask;
  state.writeMask = writeMask;
  return state;
}

bool Topology(D3D11_PRIMITIVE_TOPOLOGY topology, VkPrimitiveTopology* result, VkBool32* restart) {
  *restart = VK_FALSE;
  switch (topology) {
    case D3D11_PRIMITIVE_TOPOLOGY_POINTLIST:
      *result = VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
      return true;
    case D3D11_PRIMITIVE_TOPOLOGY_LINELIST: *result = VK_PRIMITIVE_TOPOLOGY_LINE_LIST; return true;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST:
      *result = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
      return true;
    // Direct3D always cuts strips at the all-ones index.
    case D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP:
      *result = VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
      *restart = VK_TRUE;
      return true;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP:
      *result = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
      *restart = VK_TRUE;
      return true;
    default: return false;
  }
}

void MemoryBarrier(VkCommandBuffer commands) {
  VkMemoryBarrier barrier{};
  barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
  barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
  barrier.dstAccessMask =
      VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT | VK_ACCESS_HOST_READ_BIT;
  vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                       VK_PIPELINE_STAGE_ALL_COMMANDS_BIT | VK_PIPELINE_STAGE_HOST_BIT, 0, 1,
                       &barrier, 0, nullptr, 0, nullptr);
}

// A bound object handed to the caller with a reference of its own.
template <typename T>
T* GetHeld(const BoundRef<T>& bound) {
  T* object = bound.Get();
  if (object != nullptr) {
    object->AddRef();
  }
  return object;
}

}  // namespace

D3D11DeviceContext::D3D11DeviceContext(D3D11Device* device) : device(device) {
  LiveObjects::Created();
}

D3D11DeviceContext::~D3D11DeviceContext() {
  EndRendering();
  Finish();
  // What only the bindings kept goes now, while the device is whole.
  ClearState();
  LiveObjects::Destroyed();
}

HRESULT STDMETHODCALLTYPE D3D11DeviceContext::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (riid == __uuidof(IUnknown) || riid == __uuidof(ID3D11DeviceChild) ||
      riid == __uuidof(ID3D11DeviceContext)) {
    AddRef();
    *object = static_cast<ID3D11DeviceContext*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE D3D11DeviceContext::AddRef() {
  device->AddRef();
  return ++references;
}

ULONG STDMETHODCALLTYPE D3D11DeviceContext::Release() {
  if (references == 0) {
    return 0;
  }
  const ULONG left = --references;
  // May destroy the device and with it this context: nothing after it.
  device->Release();
  return left;
}

void STDMETHODCALLTYPE D3D11DeviceContext::GetDevice(ID3D11Device** result) {
  if (result != nullptr) {
    device->AddRef();
    *result = device;
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::VSSetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                                ID3D11Buffer* const* buffers) {
  for (UINT i = 0; i < numBuffers && startSlot + i < GpuUniformSlotsPerStage; ++i) {
    vertexConstants[startSlot + i].Set(buffers != nullptr ? static_cast<D3D11Buffer*>(buffers[i])
                                                          : nullptr);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::PSSetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                                ID3D11Buffer* const* buffers) {
  for (UINT i = 0; i < numBuffers && startSlot + i < GpuUniformSlotsPerStage; ++i) {
    pixelConstants[startSlot + i].Set(buffers != nullptr ? static_cast<D3D11Buffer*>(buffers[i])
                                                         : nullptr);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::PSSetShader(ID3D11PixelShader* shader,
                                                       ID3D11ClassInstance* const*, UINT) {
  pixelShader.Set(static_cast<D3D11PixelShader*>(shader));
}

void STDMETHODCALLTYPE D3D11DeviceContext::VSSetShader(ID3D11VertexShader* shader,
                                                       ID3D11ClassInstance* const*, UINT) {
  vertexShader.Set(static_cast<D3D11VertexShader*>(shader));
}

void STDMETHODCALLTYPE D3D11DeviceContext::IASetInputLayout(ID3D11InputLayout* layout) {
  inputLayout.Set(static_cast<D3D11InputLayout*>(layout));
}

void STDMETHODCALLTYPE D3D11DeviceContext::IASetVertexBuffers(UINT startSlot, UINT numBuffers,
                                                              ID3D11Buffer* const* buffers,
                                                              const UINT* strides,
                                                              const UINT* offsets) {
  for (UINT i = 0; i < numBuffers && startSlot + i < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;
       ++i) {
    VertexBinding& binding = vertexBuffers[startSlot + i];
    binding.buffer.Set(buffers != nullptr ? static_cast<D3D11Buffer*>(buffers[i]) : nullptr);
    binding.stride = strides != nullptr ? strides[i] : 0;
    binding.offset = offsets != nullptr ? offsets[i] : 0;
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::IASetIndexBuffer(ID3D11Buffer* buffer,
                                                            DXGI_FORMAT format, UINT offset) {
  indexBuffer.Set(static_cast<D3D11Buffer*>(buffer));
  indexFormat = format;
  indexOffset = offset;
}

void STDMETHODCALLTYPE D3D11DeviceContext::IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY value) {
  topology = value;
}

void STDMETHODCALLTYPE D3D11DeviceContext::OMSetRenderTargets(UINT numViews,
                                                              ID3D11RenderTargetView* const* views,
                                                              ID3D11DepthStencilView* depthView) {
  renderTargetCount = std::min<UINT>(numViews, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT);
  for (UINT i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
    renderTargets[i].Set(i < renderTargetCount && views != nullptr
                             ? static_cast<D3D11RenderTargetView*>(views[i])
                             : nullptr);
  }
  depthStencil.Set(static_cast<D3D11DepthStencilView*>(depthView));
}

void STDMETHODCALLTYPE D3D11DeviceContext::OMSetDepthStencilState(ID3D11DepthStencilState* state,
                                                                  UINT reference) {
  depthStencilState.Set(static_cast<D3D11DepthStencilState*>(state));
  stencilRef = reference;
}

void STDMETHODCALLTYPE D3D11DeviceContext::RSSetState(ID3D11RasterizerState* state) {
  rasterizerState.Set(static_cast<D3D11RasterizerState*>(state));
}

void STDMETHODCALLTYPE D3D11DeviceContext::RSSetViewports(UINT numViewports,
                                                          const D3D11_VIEWPORT* viewports) {
  // One viewport is all a program without a viewport index can use.
  viewportCount = viewports != nullptr ? numViewports : 0;
  if (viewportCount > 0) {
    viewport = viewports[0];
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::OMGetRenderTargets(UINT numViews,
                                                              ID3D11RenderTargetView** views,
                                                              ID3D11DepthStencilView** depthView) {
  if (views != nullptr) {
    for (UINT i = 0; i < numViews; ++i) {
      views[i] = i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT ? GetHeld(renderTargets[i]) : nullptr;
    }
  }
  if (depthView != nullptr) {
    *depthView = GetHeld(depthStencil);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::OMGetDepthStencilState(ID3D11DepthStencilState** state,
                                                                  UINT* reference) {
  if (state != nullptr) {
    *state = GetHeld(depthStencilState);
  }
  if (reference != nullptr) {
    *reference = stencilRef;
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::RSGetState(ID3D11RasterizerState** state) {
  if (state != nullptr) {
    *state = GetHeld(rasterizerState);
  }
}

namespace {

// Copies numBuffers held slots from startSlot on; slots past the last read
// as null, as Direct3D answers.
template <typename Held>
void GetHeldSlots(const BoundRef<Held>* bound, UINT slotCount, UINT startSlot, UINT numBuffers,
                  ID3D11Buffer** buffers) {
  if (buffers == nullptr) {
    return;
  }
  for (UINT i = 0; i < numBuffers; ++i) {
    UINT slot = startSlot + i;
    buffers[i] = slot < slotCount ? GetHeld(bound[slot]) : nullptr;
  }
}

}  // namespace

void STDMETHODCALLTYPE D3D11DeviceContext::VSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                                ID3D11Buffer** buffers) {
  GetHeldSlots(vertexConstants, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT, startSlot,
               numBuffers, buffers);
}

void STDMETHODCALLTYPE D3D11DeviceContext::PSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                                ID3D11Buffer** buffers) {
  GetHeldSlots(pixelConstants, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT, startSlot,
               numBuffers, buffers);
}

// Class linkage is outside the subset: no program has class instances.
void STDMETHODCALLTYPE D3D11DeviceContext::PSGetShader(ID3D11PixelShader** shader,
                                                       ID3D11ClassInstance**, UINT* numInstances) {
  if (shader != nullptr) {
    *shader = GetHeld(pixelShader);
  }
  if (numInstances != nullptr) {
    *numInstances = 0;
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::VSGetShader(ID3D11VertexShader** shader,
                                                       ID3D11ClassInstance**, UINT* numInstances) {
  if (shader != nullptr) {
    *shader = GetHeld(vertexShader);
  }
  if (numInstances != nullptr) {
    *numInstances = 0;
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::IAGetInputLayout(ID3D11InputLayout** layout) {
  if (layout != nullptr) {
    *layout = GetHeld(inputLayout);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::IAGetVertexBuffers(UINT startSlot, UINT numBuffers,
                                                              ID3D11Buffer** buffers,
                                                              UINT* strides, UINT* offsets) {
  for (UINT i = 0; i < numBuffers; ++i) {
    UINT slot = startSlot + i;
    bool inRange = slot < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;
    if (buffers != nullptr) {
      buffers[i] = inRange ? GetHeld(vertexBuffers[slot].buffer) : nullptr;
    }
    if (strides != nullptr) {
      strides[i] = inRange ? vertexBuffers[slot].stride : 0;
    }
    if (offsets != nullptr) {
      offsets[i] = inRange ? vertexBuffers[slot].offset : 0;
    }
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::IAGetIndexBuffer(ID3D11Buffer** buffer,
                                                            DXGI_FORMAT* format, UINT* offset) {
  if (buffer != nullptr) {
    *buffer = GetHeld(indexBuffer);
  }
  if (format != nullptr) {
    *format = indexFormat;
  }
  if (offset != nullptr) {
    *offset = indexOffset;
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::IAGetPrimitiveTopology(
    D3D11_PRIMITIVE_TOPOLOGY* topology) {
  if (topology != nullptr) {
    *topology = this->topology;
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::RSGetViewports(UINT* numViewports,
                                                          D3D11_VIEWPORT* viewports) {
  if (numViewports == nullptr) {
    return;
  }
  if (viewports == nullptr) {
    // Asked only how many are bound.
    *numViewports = viewportCount;
    return;
  }
  // Only the first viewport is kept (see RSSetViewports); the other slots
  // read as zeros.
  for (UINT i = 0; i < *numViewports; ++i) {
    viewports[i] = i < viewportCount && i == 0 ? viewport : D3D11_VIEWPORT{};
  }
  *numViewports = viewportCount;
}

void STDMETHODCALLTYPE D3D11DeviceContext::ClearState() {
  inputLayout.Reset();
  for (VertexBinding& binding : vertexBuffers) {
    binding.buffer.Reset();
    binding.stride = 0;
    binding.offset = 0;
  }
  indexBuffer.Reset();
  indexFormat = DXGI_FORMAT_UNKNOWN;
  indexOffset = 0;
  topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  vertexShader.Reset();
  pixelShader.Reset();
  for (BoundRef<D3D11Buffer>& buffer : vertexConstants) buffer.Reset();
  for (BoundRef<D3D11Buffer>& buffer : pixelConstants) buffer.Reset();
  for (BoundRef<D3D11RenderTargetView>& view : renderTargets) view.Reset();
  renderTargetCount = 0;
  depthStencil.Reset();
  depthStencilState.Reset();
  stencilRef = 0;
  rasterizerState.Reset();
  viewportCount = 0;
}

void STDMETHODCALLTYPE D3D11DeviceContext::Flush() { Submit(nullptr); }

HRESULT STDMETHODCALLTYPE D3D11DeviceContext::FinishCommandList(BOOL, ID3D11CommandList** list) {
  if (list != nullptr) {
    *list = nullptr;
  }
  // Command lists come from deferred contexts only.
  return DXGI_ERROR_INVALID_CALL;
}

void D3D11DeviceContext::Keep(const std::shared_ptr<GpuImageView>& view) {
  GpuCommands& commands = device->Commands();
  if (view->keptIn != commands.RecordingSerial()) {
    view->keptIn = commands.RecordingSerial();
    commands.Keep(view);
  }
}

void D3D11DeviceContext::EndRendering() {
  if (rendering) {
    device->Gpu().CmdEndRendering(device->Commands().Current());
    rendering = false;
    for (UINT i = 0; i < renderingColorCount; ++i) {
      renderingColors[i].reset();
    }
    renderingColorCount = 0;
    renderingDepth.reset();
  }
}

VkCommandBuffer D3D11DeviceContext::Recorder() {
  EndRendering();
  VkCommandBuffer commands = device->Commands().Current();
  RecordClears(commands);
  return commands;
}

void D3D11DeviceContext::DeferClear(const std::shared_ptr<GpuImageView>& view,
                                    VkImageAspectFlags aspects, const VkClearValue& value) {
  // Draws after the clear must see it: they go into a rendering of their own.
  EndRendering();
  PendingClear* clear = nullptr;
  for (UINT i = 0; i < pendingClearCount; ++i) {
    if (pendingClears[i].view == view) {
      clear = &pendingClears[i];
    }
  }
  if (clear == nullptr) {
    if (pendingClearCount == MaxPendingClears) {
      RecordClears(device->Commands().Current());
    }
    clear = &pendingClears[pendingClearCount++];
    clear->view = view;
    clear->aspects = 0;
  }
  // A later clear of the same aspect replaces an earlier one.
  if (aspects & VK_IMAGE_ASPECT_COLOR_BIT) {
    clear->value.color = value.color;
  }
  if (aspects & VK_IMAGE_ASPECT_DEPTH_BIT) {
    clear->value.depthStencil.depth = value.depthStencil.depth;
  }
  if (aspects & VK_IMAGE_ASPECT_STENCIL_BIT) {
    clear->value.depthStencil.stencil = value.depthStencil.stencil;
  }
  clear->aspects |= aspects;
}

void D3D11DeviceContext::RecordClear(VkCommandBuffer commands, PendingClear& clear) {
  if (commands != VK_NULL_HANDLE) {
    Keep(clear.view);
    GpuImage& image = clear.view->Image();
    image.Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    VkImageSubresourceRange range = clear.view->Range();
    range.aspectMask = clear.aspects;
    if (clear.aspects & VK_IMAGE_ASPECT_COLOR_BIT) {
      vkCmdClearColorImage(commands, image.Handle(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                           &clear.value.color, 1, &range);
    } else {
      vkCmdClearDepthStencilImage(commands, image.Handle(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                  &clear.value.depthStencil, 1, &range);
    }
  }
  clear.view.reset();
  clear.aspects = 0;
}

void D3D11DeviceContext::RecordClears(VkCommandBuffer commands) {
  for (UINT i = 0; i < pendingClearCount; ++i) {
    RecordClear(commands, pendingClears[i]);
  }
  pendingClearCount = 0;
}

VkResult D3D11DeviceContext::Submit(const GpuSubmitSync* sync) {
  EndRendering();
  if (pendingClearCount > 0) {
    RecordClears(device->Commands().Current());
  }
  pendingDraws = 0;
  return device->Commands().Submit(sync);
}

VkResult D3D11DeviceContext::Finish() {
  EndRendering();
  if (pendingClearCount > 0) {
    RecordClears(device->Commands().Current());
  }
  pendingDraws = 0;
  return device->Commands().Finish();
}

bool D3D11DeviceContext::BeginRendering(VkCommandBuffer commands) {
  GpuImageView* colors[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
  for (UINT i = 0; i < renderTargetCount; ++i) {
    if (renderTargets[i] != nullptr) {
      colors[i] = renderTargets[i]->View().get();
    }
  }
  GpuImageView* depth = depthStencil ? depthStencil->View().get() : nullptr;
  if (rendering && renderTargetCount == renderingColorCount && depth == renderingDepth.get()) {
    bool same = true;
    for (UINT i = 0; i < renderTargetCount && same; ++i) {
      same = colors[i] == renderingColors[i].get();
    }
    if (same) {
      return true;
    }
  }
  EndRendering();

  VkExtent2D area{~0u, ~0u};
  bool any = false;
  for (UINT i = 0; i < renderTargetCount; ++i) {
    if (colors[i] != nullptr) {
      area.width = std::min(area.width, colors[i]->Width());
      area.height = std::min(area.height, colors[i]->Height());
      any = true;
    }
  }
  if (depth != nullptr) {
    area.width = std::min(area.width, depth->Width());
    area.height = std::min(area.height, depth->Height());
    any = true;
  }
  if (!any) {
    return false;
  }

  // Pending clears of attachments that the rendering covers whole become
  // its loads; the others are recorded before it begins.
  const PendingClear* loads[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT + 1] = {};
  for (UINT c = 0; c < pendingClearCount; ++c) {
    PendingClear& clear = pendingClears[c];
    const GpuImageView* view = clear.view.get();
    bool fold = false;
    if (view->Width() == area.width && view->Height() == area.height) {
      for (UINT i = 0; i < renderTargetCount; ++i) {
        if (colors[i] == view) {
          loads[i] = &clear;
          fold = true;
        }
      }
      if (depth == view) {
        loads[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = &clear;
        fold = true;
      }
    }
    if (!fold) {
      RecordClear(commands, clear);
    }
  }

  VkRenderingAttachmentInfo colorInfo[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT]{};
  for (UINT i = 0; i < renderTargetCount; ++i) {
    colorInfo[i].sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
    renderingColors[i] = renderTargets[i] != nullptr ? renderTargets[i]->View() : nullptr;
    if (colors[i] == nullptr) {
      continue;
    }
    Keep(renderingColors[i]);
    colors[i]->Image().Transition(commands, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    colorInfo[i].imageView = colors[i]->Handle();
    colorInfo[i].imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    colorInfo[i].loadOp = loads[i] != nullptr ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    colorInfo[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    if (loads[i] != nullptr) {
      colorInfo[i].clearValue = loads[i]->value;
    }
  }
  renderingColorCount = renderTargetCount;
  VkRenderingAttachmentInfo depthInfo{};
  depthInfo.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
  VkRenderingAttachmentInfo stencilInfo{};
  if (depth != nullptr) {
    renderingDepth = depthStencil->View();
    Keep(renderingDepth);
    depth->Image().Transition(commands, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
    depthInfo.imageView = depth->Handle();
    depthInfo.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    depthInfo.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    depthInfo.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    stencilInfo = depthInfo;
    if (const PendingClear* load = loads[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT]) {
      depthInfo.clearValue = load->value;
      stencilInfo.clearValue = load->value;
      if (load->aspects & VK_IMAGE_ASPECT_DEPTH_BIT) {
        depthInfo.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
      }
      if (load->aspects & VK_IMAGE_ASPECT_STENCIL_BIT) {
        stencilInfo.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
      }
    }
  }
  VkRenderingInfo info{};
  info.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
  info.renderArea = {{0, 0}, area};
  info.layerCount = 1;
  info.colorAttachmentCount = renderTargetCount;
  info.pColorAttachments = colorInfo;
  if (depth != nullptr) {
    info.pDepthAttachment = &depthInfo;
    if (depthStencil->HasStencil()) {
      info.pStencilAttachment = &stencilInfo;
    }
  }
  device->Gpu().CmdBeginRendering(commands, &info);
  // The loads have their values: the folded clears are done with.
  for (UINT c = 0; c < pendingClearCount; ++c) {
    pendingClears[c].view.reset();
    pendingClears[c].aspects = 0;
  }
  pendingClearCount = 0;
  rendering = true;
  renderArea = area;
  return true;
}

bool D3D11DeviceContext::Prepare(VkCommandBuffer* result, bool indexed) {
  if (vertexShader == nullptr || viewportCount == 0 || !(viewport.Width > 0.0f) ||
      !(viewport.Height > 0.0f)) {
    return false;
  }
  GpuPipelineKey key;
  std::memset(&key, 0, sizeof(key));
  // The programs are part of the pipeline: without them in the key, a draw
  // with other programs but the same state would reuse the first ones.
  key.vertexShader = vertexShader->Shader()->Id();
  key.fragmentShader = pixelShader != nullptr ? pixelShader->Shader()->Id() : 0;
  if (!Topology(topology, &key.topology, &key.primitiveRestart)) {
    return false;
  }
  if (indexed &&
      (indexBuffer == nullptr || !(indexBuffer->Desc().BindFlags & D3D11_BIND_INDEX_BUFFER) ||
       (indexFormat != DXGI_FORMAT_R16_UINT && indexFormat != DXGI_FORMAT_R32_UINT))) {
    return false;
  }

  // Vertex inputs: each program input from the element of the same semantic.
  bool slotUsed[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
  bool slotPerInstance[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
  for (const SpirvModule::Variable& input : vertexShader->Module().Inputs()) {
    if (input.location == ~0u) {
      continue;
    }
    std::string name;
    UINT index = 0;
    SplitSemantic(input.semantic, &name, &index);
    const D3D11InputLayout::Element* element =
        inputLayout != nullptr ? inputLayout->Find(name, index) : nullptr;
    if (element == nullptr || key.attributeCount == GpuMaxVertexAttributes) {
      return false;
    }
    VkVertexInputAttributeDescription& attribute = key.attributes[key.attributeCount++];
    attribute.location = input.location;
    attribute.binding = element->slot;
    attribute.format = LookupFormat(element->format)->vulkan;
    attribute.offset = element->offset;
    slotUsed[element->slot] = true;
    slotPerInstance[element->slot] = element->perInstance;
  }
  for (UINT slot = 0; slot < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT; ++slot) {
    if (slotUsed[slot]) {
      VkVertexInputBindingDescription& binding = key.bindings[key.bindingCount++];
      binding.binding = slot;
      binding.stride = vertexBuffers[slot].stride;
      binding.inputRate =
          slotPerInstance[slot] ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX;
    }
  }

  const D3D11_RASTERIZER_DESC& raster =
      rasterizerState != nullptr ? rasterizerState->Desc() : DefaultRasterizer;
  key.polygonMode =
      raster.FillMode == D3D11_FILL_WIREFRAME && device->Gpu().FillModeNonSolidSupported()
          ? VK_POLYGON_MODE_LINE
          : VK_POLYGON_MODE_FILL;
  key.cullMode = raster.CullMode == D3D11_CULL_FRONT  ? VK_CULL_MODE_FRONT_BIT
                 : raster.CullMode == D3D11_CULL_BACK ? VK_CULL_MODE_BACK_BIT
                                                      : VK_CULL_MODE_NONE;
  // Both APIs judge winding as the triangle appears in the target, so the
  // flipped viewport below leaves the meaning of clockwise alone.
  key.frontFace =
      raster.FrontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
  key.depthClamp = !raster.DepthClipEnable && device->Gpu().DepthClampSupported();
  key.depthBias = raster.DepthBias != 0 || raster.SlopeScaledDepthBias != 0.0f;
  key.depthBiasConstant = static_cast<float>(raster.DepthBias);
  key.depthBiasSlope = raster.SlopeScaledDepthBias;
  if (device->Gpu().DepthBiasClampSupported()) {
    key.depthBiasClamp = raster.DepthBiasClamp;
  }

  for (UINT i = 0; i < renderTargetCount; ++i) {
    key.colorFormats[i] =
        renderTargets[i] != nullptr ? renderTargets[i]->View()->Format() : VK_FORMAT_UNDEFINED;
  }
  key.colorCount = renderTargetCount;
  if (depthStencil != nullptr) {
    const D3D11_DEPTH_STENCIL_DESC& state =
        depthStencilState != nullptr ? depthStencilState->Desc() : DefaultDepthStencil;
    key.depthFormat = depthStencil->View()->Format();
    key.depthTest = state.DepthEnable ? VK_TRUE : VK_FALSE;
    key.depthWrite = state.DepthEnable && state.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL;
    key.depthCompare = state.DepthEnable ? CompareOp(state.DepthFunc) : VK_COMPARE_OP_ALWAYS;
    if (depthStencil->HasStencil()) {
      key.stencilFormat = key.depthFormat;
      key.stencilTest = state.StencilEnable ? VK_TRUE : VK_FALSE;
      if (state.StencilEnable) {
        key.front = StencilFace(state.FrontFace, state.StencilReadMask, state.StencilWriteMask);
        key.back = StencilFace(state.BackFace, state.StencilReadMask, state.StencilWriteMask);
      }
    }
  }

  VkCommandBuffer commands = device->Commands().Current();
  if (commands == VK_NULL_HANDLE || !BeginRendering(commands)) {
    return false;
  }
  VkPipeline pipeline = VK_NULL_HANDLE;
  const GpuShader* fragment = pixelShader != nullptr ? pixelShader->Shader().get() : nullptr;
  if (device->Pipelines().Get(key, *vertexShader->Shader(), fragment, &pipeline) != VK_SUCCESS) {
    return false;
  }
  vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);

  // Direct3D's clip-space y points up the target; a viewport of negative
  // height puts row 0 at the top as Direct3D does.
  VkViewport flipped{};
  flipped.x = viewport.TopLeftX;
  flipped.y = viewport.TopLeftY + viewport.Height;
  flipped.width = viewport.Width;
  flipped.height = -viewport.Height;
  flipped.minDepth = std::min(1.0f, std::max(0.0f, viewport.MinDepth));
  flipped.maxDepth = std::min(1.0f, std::max(0.0f, viewport.MaxDepth));
  vkCmdSetViewport(commands, 0, 1, &flipped);
  // With the scissor test on and no rectangle set (they are outside the
  // subset), Direct3D draws nothing.
  VkRect2D scissor{{0, 0}, raster.ScissorEnable ? VkExtent2D{0, 0} : renderArea};
  vkCmdSetScissor(commands, 0, 1, &scissor);
  vkCmdSetStencilReference(commands, VK_STENCIL_FACE_FRONT_AND_BACK, stencilRef & 0xff);

  for (UINT i = 0; i < key.bindingCount; ++i) {
    const UINT slot = key.bindings[i].binding;
    D3D11Buffer* buffer = vertexBuffers[slot].buffer.Get();
    VkBuffer handle = device->ZeroBuffer().Handle();
    VkDeviceSize offset = 0;
    if (buffer != nullptr && (buffer->Desc().BindFlags & D3D11_BIND_VERTEX_BUFFER)) {
      buffer->Use();
      handle = buffer->Handle();
      offset = buffer->Offset() + vertexBuffers[slot].offset;
    }
    vkCmdBindVertexBuffers(commands, slot, 1, &handle, &offset);
  }
  if (indexed) {
    indexBuffer->Use();
    vkCmdBindIndexBuffer(
        commands, indexBuffer->Handle(), indexBuffer->Offset() + indexOffset,
        indexFormat == DXGI_FORMAT_R16_UINT ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
  }

  // Constant buffers the programs read, each from its stage's slot; an
  // empty slot reads zeros.
  VkDescriptorBufferInfo infos[2 * GpuUniformSlotsPerStage]{};
  VkWriteDescriptorSet writes[2 * GpuUniformSlotsPerStage]{};
  uint32_t count = 0;
  auto bind = [&](const SpirvModule& module, const BoundRef<D3D11Buffer>* slots, uint32_t base) {
    for (const SpirvModule::UniformBuffer& uniform : module.UniformBuffers()) {
      D3D11Buffer* buffer = slots[uniform.binding - base].Get();
      VkDescriptorBufferInfo& info = infos[count];
      if (buffer != nullptr && (buffer->Desc().BindFlags & D3D11_BIND_CONSTANT_BUFFER)) {
        buffer->Use();
        info = {buffer->Handle(), buffer->Offset(), buffer->Desc().ByteWidth};
      } else {
        info = {device->ZeroBuffer().Handle(), 0, device->ZeroBuffer().Size()};
      }
      VkWriteDescriptorSet& write = writes[count];
      write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
      write.dstBinding = uniform.binding;
      write.descriptorCount = 1;
      write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
      write.pBufferInfo = &info;
      ++count;
    }
  };
  bind(vertexShader->Module(), vertexConstants, GpuVertexUniformBase);
  if (pixelShader != nullptr) {
    bind(pixelShader->Module(), pixelConstants, GpuFragmentUniformBase);
  }
  if (count > 0) {
    device->Gpu().CmdPushDescriptorSet(commands, VK_PIPELINE_BIND_POINT_GRAPHICS,
                                       device->Pipelines().Layout(), 0, count, writes);
  }
  *result = commands;
  return true;
}

void STDMETHODCALLTYPE D3D11DeviceContext::DrawIndexed(UINT indexCount, UINT startIndexLocation,
                                                       INT baseVertexLocation) {
  DeviceRecord::DrewIndexed(indexCount);
  VkCommandBuffer commands = VK_NULL_HANDLE;
  if (indexCount == 0 || !Prepare(&commands, true)) {
    return;
  }
  vkCmdDrawIndexed(commands, indexCount, 1, startIndexLocation, baseVertexLocation, 0);
  Recorded();
}

void D3D11DeviceContext::Recorded() {
  const UINT SubmitEvery = 1024;
  if (++pendingDraws >= SubmitEvery) {
    Flush();
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::Draw(UINT vertexCount, UINT startVertexLocation) {
  VkCommandBuffer commands = VK_NULL_HANDLE;
  if (vertexCount == 0 || !Prepare(&commands, false)) {
    return;
  }
  vkCmdDraw(commands, vertexCount, 1, startVertexLocation, 0);
  Recorded();
}

void STDMETHODCALLTYPE D3D11DeviceContext::ClearRenderTargetView(ID3D11RenderTargetView* target,
                                                                 const FLOAT colorRGBA[4]) {
  if (target == nullptr || colorRGBA == nullptr) {
    return;
  }
  D3D11RenderTargetView* view = static_cast<D3D11RenderTargetView*>(target);
  VkClearValue value{};
  const FormatInfo& format = view->Texture().Format();
  for (int i = 0; i < 4; ++i) {
    if (format.integer) {
      value.color.uint32[i] = static_cast<uint32_t>(colorRGBA[i]);
    } else {
      value.color.float32[i] = colorRGBA[i];
    }
  }
  DeferClear(view->View(), VK_IMAGE_ASPECT_COLOR_BIT, value);
}

void STDMETHODCALLTYPE D3D11DeviceContext::ClearDepthStencilView(ID3D11DepthStencilView* target,
                                                                 UINT clearFlags, FLOAT depth,
                                                                 UINT8 stencil) {
  if (target == nullptr) {
    return;
  }
  D3D11DepthStencilView* view = static_cast<D3D11DepthStencilView*>(target);
  VkImageAspectFlags aspects = 0;
  if (clearFlags & D3D11_CLEAR_DEPTH) aspects |= VK_IMAGE_ASPECT_DEPTH_BIT;
  if ((clearFlags & D3D11_CLEAR_STENCIL) && view->HasStencil()) {
    aspects |= VK_IMAGE_ASPECT_STENCIL_BIT;
  }
  if (aspects == 0) {
    return;
  }
  VkClearValue value{};
  value.depthStencil = {std::min(1.0f, std::max(0.0f, depth)), stencil};
  DeferClear(view->View(), aspects, value);
}

void STDMETHODCALLTYPE D3D11DeviceContext::CopyResource(ID3D11Resource* destination,
                                                        ID3D11Resource* source) {
  if (destination == nullptr || source == nullptr || destination == source) {
    return;
  }
  D3D11Buffer* sourceBuffer = AsBuffer(source);
  D3D11Buffer* destinationBuffer = AsBuffer(destination);
  D3D11Texture2D* sourceTexture = AsTexture2D(source);
  D3D11Texture2D* destinationTexture = AsTexture2D(destination);
  if (sourceBuffer != nullptr && destinationBuffer != nullptr) {
    const D3D11_BUFFER_DESC& to = destinationBuffer->Desc();
    if (to.ByteWidth != sourceBuffer->Desc().ByteWidth ||
        (to.Usage != D3D11_USAGE_DEFAULT && to.Usage != D3D11_USAGE_STAGING)) {
      return;
    }
    VkCommandBuffer commands = Recorder();
    if (commands == VK_NULL_HANDLE) {
      return;
    }
    sourceBuffer->Use();
    destinationBuffer->Use();
    VkBufferCopy region{sourceBuffer->Offset(), destinationBuffer->Offset(), to.ByteWidth};
    vkCmdCopyBuffer(commands, sourceBuffer->Handle(), destinationBuffer->Handle(), 1, &region);
    MemoryBarrier(commands);
  } else if (sourceTexture != nullptr && destinationTexture != nullptr) {
    const D3D11_TEXTURE2D_DESC& from = sourceTexture->Desc();
    const D3D11_TEXTURE2D_DESC& to = destinationTexture->Desc();
    if (from.Width != to.Width || from.Height != to.Height || from.MipLevels != to.MipLevels ||
        from.ArraySize != to.ArraySize || from.Format != to.Format ||
        (to.Usage != D3D11_USAGE_DEFAULT && to.Usage != D3D11_USAGE_STAGING)) {
      return;
    }
    VkCommandBuffer commands = Recorder();
    if (commands == VK_NULL_HANDLE) {
      return;
    }
    sourceTexture->CopyTo(*destinationTexture, commands);
  }
}

HRESULT STDMETHODCALLTYPE D3D11DeviceContext::Map(ID3D11Resource* resource, UINT subresource,
                                                  D3D11_MAP mapType, UINT mapFlags,
                                                  D3D11_MAPPED_SUBRESOURCE* mapped) {
  HRESULT hr = FaultPoints::Check("ID3D11DeviceContext::Map");
  if (SUCCEEDED(hr) && (resource == nullptr || mapped == nullptr ||
                        (mapFlags & ~UINT(D3D11_MAP_FLAG_DO_NOT_WAIT)) != 0)) {
    hr = E_INVALIDARG;
  }
  if (SUCCEEDED(hr)) {
    if (D3D11Buffer* buffer = AsBuffer(resource)) {
      if (subresource != 0) {
        hr = E_INVALIDARG;
      } else {
        // A staging buffer is read or written by copies: let them finish.
        if (buffer->Staging()) {
          Finish();
        }
        hr = buffer->Map(mapType, mapped);
      }
    } else if (D3D11Texture2D* texture = AsTexture2D(resource)) {
      if (texture->Staging()) {
        Finish();
      }
      hr = texture->Map(subresource, mapType, mapped);
    } else {
      hr = E_INVALIDARG;
    }
  }
  if (FAILED(hr) && mapped != nullptr) {
    *mapped = D3D11_MAPPED_SUBRESOURCE{};
  }
  return hr;
}

void STDMETHODCALLTYPE D3D11DeviceContext::Unmap(ID3D11Resource*, UINT) {
  // Mapped memory is coherent and written in place: nothing to hand back.
}

VkResult D3D11DeviceContext::UploadBuffer(const std::shared_ptr<GpuBuffer>& buffer,
                                          const void* data, VkDeviceSize size) {
  GpuUploadRing::Allocation staging;
  VkResult result = device->Ring().Allocate(size, &staging);
  if (result != VK_SUCCESS) {
    return result;
  }
  if (data != nullptr) {
    std::memcpy(staging.data, data, size);
  } else {
    std::memset(staging.data, 0, size);
  }
  VkCommandBuffer commands = Recorder();
  if (commands == VK_NULL_HANDLE) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  device->Commands().Keep(buffer);
  VkBufferCopy region{staging.offset, 0, size};
  vkCmdCopyBuffer(commands, staging.buffer, buffer->Handle(), 1, &region);
  MemoryBarrier(commands);
  return VK_SUCCESS;
}

VkResult D3D11DeviceContext::UploadImage(D3D11Texture2D& texture,
                                         const D3D11_SUBRESOURCE_DATA* data) {
  const D3D11_TEXTURE2D_DESC& desc = texture.Desc();
  const UINT bytes = texture.Format().bytes;
  VkCommandBuffer commands = Recorder();
  if (commands == VK_NULL_HANDLE) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  std::shared_ptr<GpuImage> image = texture.Image();
  device->Commands().Keep(image);
  image->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  for (UINT layer = 0; layer < desc.ArraySize; ++layer) {
    for (UINT mip = 0; mip < desc.MipLevels; ++mip) {
      const D3D11_SUBRESOURCE_DATA& source = data[mip + layer * desc.MipLevels];
      const UINT width = D3D11Texture2D::MipSize(desc.Width, mip);
      const UINT height = D3D11Texture2D::MipSize(desc.Height, mip);
      const UINT row = width * bytes;
      if (source.pSysMem == nullptr) {
        continue;
      }
      GpuUploadRing::Allocation staging;
      VkResult result = device->Ring().Allocate(VkDeviceSize(row) * height, &staging);
      if (result != VK_SUCCESS) {
        return result;
      }
      const UINT pitch = source.SysMemPitch != 0 ? source.SysMemPitch : row;
      for (UINT y = 0; y < height; ++y) {
        std::memcpy(staging.data + VkDeviceSize(y) * row,
                    static_cast<const std::uint8_t*>(source.pSysMem) + VkDeviceSize(y) * pitch,
                    row);
      }
      VkBufferImageCopy region{};
      region.bufferOffset = staging.offset;
      region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, mip, layer, 1};
      region.imageExtent = {width, height, 1};
      vkCmdCopyBufferToImage(commands, staging.buffer, image->Handle(),
                             VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    }
  }
  return VK_SUCCESS;
}

VkResult D3D11DeviceContext::ZeroImage(const std::shared_ptr<GpuImage>& image) {
  VkCommandBuffer commands = Recorder();
  if (commands == VK_NULL_HANDLE) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  device->Commands().Keep(image);
  image->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  const GpuImageDesc& desc = image->Desc();
  VkImageSubresourceRange range{desc.aspects, 0, desc.mipLevels, 0, desc.arrayLayers};
  if (desc.aspects & VK_IMAGE_ASPECT_COLOR_BIT) {
    VkClearColorValue zero{};
    vkCmdClearColorImage(commands, image->Handle(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1,
                         &range);
  } else {
    VkClearDepthStencilValue zero{};
    vkCmdClearDepthStencilImage(commands, image->Handle(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                &zero, 1, &range);
  }
  return VK_SUCCESS;
}
