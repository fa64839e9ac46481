/*
 * Keeps the objects and values bound to a Direct3D 11 context and raises bits in changed for the
 * parts its setters touch. Objects go through Bind into BoundRef slots, which hold private
 * references; the getters hand them out through Held with a reference the caller has to release.
 * Shader resources and outputs are checked against each other with Overlap, and the output wins
 * whichever was bound last. Setters that return text describe bad arguments, or give null: those
 * for slot ranges still bind the slots in range, while the viewport and scissor setters ignore the
 * whole call.
 */
#include "boundstate.h"

#include <algorithm>
#include <cstring>

#include "vulkan/gpuimage.h"
#include "d3d11blendstate.h"
#include "d3d11buffer.h"
#include "d3d11depthstencilstate.h"
#include "d3d11depthstencilview.h"
#include "d3d11inputlayout.h"
#include "d3d11pixelshader.h"
#include "d3d11rasterizerstate.h"
#include "d3d11rendertargetview.h"
#include "d3d11samplerstate.h"
#include "d3d11shaderresourceview.h"
#include "d3d11vertexshader.h"

namespace {

// Binds object to slot, marking part changed when it is another object.
template <typename T>
void Bind(BoundRef<T>& slot, T* object, BoundState::Part part, std::uint32_t* changed) {
  // The slot's reference keeps its object alive, so an equal pointer is the same object and not a
  // new one at a freed address. Binding it again raises no flag.
  if (slot != object) {
    slot.Set(object);
    *changed |= part;
  }
}

bool Overlap(const GpuImageView& a, const GpuImageView& b) {
  if (&a.Image() != &b.Image()) {
    return false;
  }
  const VkImageSubresourceRange& x = a.Range();
  const VkImageSubresourceRange& y = b.Range();
  // Half-open ranges: mip 0 alone and mip 1 alone give 0 < 2 but not 1 < 1, so one mip can be read
  // while another is drawn to. Mips and layers must both meet. The counts have to be actual
  // numbers, since VK_REMAINING_MIP_LEVELS added to a base of 1 would wrap to 0.
  return x.baseMipLevel < y.baseMipLevel + y.levelCount &&
         y.baseMipLevel < x.baseMipLevel + x.levelCount &&
         x.baseArrayLayer < y.baseArrayLayer + y.layerCount &&
         y.baseArrayLayer < x.baseArrayLayer + x.layerCount;
}

template <typename T>
T* Held(const BoundRef<T>& bound) {
  T* object = bound.Get();
  if (object != nullptr) {
    // The public count, not the private one BoundRef uses: this reference belongs to the program,
    // which must Release it. An empty slot gives null.
    object->AddRef();
  }
  return object;
}

}  // namespace

[[gnu::hot]] const char* BoundState::SetVertexBuffers(UINT startSlot, UINT numBuffers,
                                                      ID3D11Buffer* const* buffers,
                                                      const UINT* strides, const UINT* offsets) {
  // Ends at the first slot out of range, so startSlot + i cannot wrap. With startSlot 30 and
  // numBuffers 4, slots 30 and 31 are bound and the message is returned as well.
  for (UINT i = 0; i < numBuffers && startSlot + i < VertexSlots; ++i) {
    VertexBinding& binding = vertexBuffers[startSlot + i];
    Bind(binding.buffer, buffers != nullptr ? static_cast<D3D11Buffer*>(buffers[i]) : nullptr,
         VertexBuffers, &changed);
    const UINT stride = strides != nullptr ? strides[i] : 0;
    const UINT offset = offsets != nullptr ? offsets[i] : 0;
    // A new stride raises VertexInput, as a new input layout does, whereas a new offset counts
    // with the buffers.
    if (stride != binding.stride) {
      binding.stride = stride;
      changed |= VertexInput;
    }
    if (offset != binding.offset) {
      binding.offset = offset;
      changed |= VertexBuffers;
    }
  }
  // startSlot is tested first: above 32 the subtraction would wrap to a large number and the call
  // would pass as valid.
  return startSlot >= VertexSlots || numBuffers > VertexSlots - startSlot
             ? "StartSlot + NumBuffers is more than the 32 input slots"
             : nullptr;
}

[[gnu::hot]] const char* BoundState::SetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format,
                                                    UINT offset) {
  Bind(indexBuffer, static_cast<D3D11Buffer*>(buffer), IndexBuffer, &changed);
  // Stored even when the format is one the message below complains of, so GetIndexBuffer returns
  // what was set.
  if (format != indexFormat || offset != indexOffset) {
    indexFormat = format;
    indexOffset = offset;
    changed |= IndexBuffer;
  }
  // Without a buffer the format does not matter: unbinding with DXGI_FORMAT_UNKNOWN gives no
  // message.
  return buffer != nullptr && format != DXGI_FORMAT_R16_UINT && format != DXGI_FORMAT_R32_UINT
             ? "the index format is neither DXGI_FORMAT_R16_UINT nor DXGI_FORMAT_R32_UINT"
             : nullptr;
}

[[gnu::hot]] void BoundState::SetTopology(D3D11_PRIMITIVE_TOPOLOGY value) {
  if (value != topology) {
    topology = value;
    changed |= Topology;
  }
}

[[gnu::hot]] void BoundState::SetInputLayout(ID3D11InputLayout* layout) {
  Bind(inputLayout, static_cast<D3D11InputLayout*>(layout), VertexInput, &changed);
}

[[gnu::hot]] void BoundState::SetVertexShader(ID3D11VertexShader* shader) {
  // Both shader setters raise Programs, so a change of either marks the pair.
  Bind(vertexShader, static_cast<D3D11VertexShader*>(shader), Programs, &changed);
}

[[gnu::hot]] void BoundState::SetPixelShader(ID3D11PixelShader* shader) {
  Bind(pixelShader, static_cast<D3D11PixelShader*>(shader), Programs, &changed);
}

[[gnu::hot]] const char* BoundState::SetConstantBuffers(bool vertexStage, UINT startSlot,
                                                        UINT numBuffers,
                                                        ID3D11Buffer* const* buffers) {
  // The two stages have their own slots but share the Constants flag, which therefore does not
  // tell whose buffers changed.
  BoundRef<D3D11Buffer>* slots = vertexStage ? vertexConstants : pixelConstants;
  for (UINT i = 0; i < numBuffers && startSlot + i < ConstantSlots; ++i) {
    Bind(slots[startSlot + i], buffers != nullptr ? static_cast<D3D11Buffer*>(buffers[i]) : nullptr,
         Constants, &changed);
  }
  return startSlot >= ConstantSlots || numBuffers > ConstantSlots - startSlot
             ? "StartSlot + NumBuffers is more than the 14 constant buffer slots"
             : nullptr;
}

bool BoundState::BoundForOutput(const D3D11ShaderResourceView& view) const {
  // Null targets may lie between bound ones, so each slot is tested. Slots from renderTargetCount
  // on are null, because SetRenderTargets unbinds them.
  for (UINT i = 0; i < renderTargetCount; ++i) {
    if (renderTargets[i] != nullptr && Overlap(*renderTargets[i]->View(), view.View())) {
      return true;
    }
  }
  return depthStencil != nullptr && Overlap(*depthStencil->View(), view.View());
}

const char* BoundState::SetShaderResources(UINT stage, UINT startSlot, UINT numViews,
                                           ID3D11ShaderResourceView* const* views,
                                           const char** hazard) {
  BoundRef<D3D11ShaderResourceView>* slots = shaderResources[stage];
  for (UINT i = 0; i < numViews && startSlot + i < ResourceSlots; ++i) {
    D3D11ShaderResourceView* view =
        views != nullptr ? static_cast<D3D11ShaderResourceView*>(views[i]) : nullptr;
    // The slot is emptied, also of the view it held before, and the loop goes on with the next
    // one. *hazard is written only in this case, so the caller has to initialise it.
    if (view != nullptr && BoundForOutput(*view)) {
      view = nullptr;
      *hazard = "a view's resource is bound for output: the slot is set to null";
    }
    Bind(slots[startSlot + i], view, ShaderResources, &changed);
  }
  UINT& end = shaderResourceEnd[stage];
  // Raises end to cover the slots just written, then steps back over empty ones, which leaves it
  // one past the last bound view. With views in slots 0 to 4, emptying slots 3 and 4 gives max(5,
  // 5) = 5, and the loop lowers it to 3.
  end = std::max(end, std::min(ResourceSlots, startSlot + numViews));
  while (end > 0 && slots[end - 1] == nullptr) {
    --end;
  }
  if (startSlot >= ResourceSlots || numViews > ResourceSlots - startSlot) {
    return "StartSlot + NumViews is more than the 128 shader resource slots";
  }
  return nullptr;
}

const char* BoundState::SetSamplers(UINT stage, UINT startSlot, UINT numSamplers,
                                    ID3D11SamplerState* const* states) {
  // A null array unbinds the slots in range, as it does for buffers and views.
  for (UINT i = 0; i < numSamplers && startSlot + i < SamplerSlots; ++i) {
    Bind(samplers[stage][startSlot + i],
         states != nullptr ? static_cast<D3D11SamplerState*>(states[i]) : nullptr, Samplers,
         &changed);
  }
  return startSlot >= SamplerSlots || numSamplers > SamplerSlots - startSlot
             ? "StartSlot + NumSamplers is more than the 16 sampler slots"
             : nullptr;
}

const char* BoundState::SetRenderTargets(UINT numViews, ID3D11RenderTargetView* const* views,
                                         ID3D11DepthStencilView* depthView, const char** hazard) {
  const UINT count = std::min<UINT>(numViews, TargetSlots);
  // The count is stored before the scan below, because BoundForOutput reads it. A new count alone
  // marks Targets, even when the slots added hold null.
  if (count != renderTargetCount) {
    renderTargetCount = count;
    changed |= Targets;
  }
  // Goes over the slots past count too, so that they are unbound: after 3 views, a call with 1
  // releases slots 1 and 2.
  for (UINT i = 0; i < TargetSlots; ++i) {
    Bind(renderTargets[i],
         i < count && views != nullptr ? static_cast<D3D11RenderTargetView*>(views[i]) : nullptr,
         Targets, &changed);
  }
  Bind(depthStencil, static_cast<D3D11DepthStencilView*>(depthView), Targets, &changed);
  // Runs once the outputs are all in place, so that shader views are checked against the new set.
  // Slots from shaderResourceEnd on are empty and need no look. Targets may still be raised from
  // an earlier call, which only repeats the scan.
  if (changed & Targets) {
    for (UINT stage = 0; stage < Stages; ++stage) {
      for (UINT slot = 0; slot < shaderResourceEnd[stage]; ++slot) {
        BoundRef<D3D11ShaderResourceView>& bound = shaderResources[stage][slot];
        if (bound != nullptr && BoundForOutput(*bound.Get())) {
          bound.Reset();
          changed |= ShaderResources;
          *hazard = "a resource bound for output was bound to a shader stage: it is unbound there";
        }
      }
    }
  }
  return numViews > TargetSlots ? "NumViews is more than the 8 render target slots" : nullptr;
}

void BoundState::SetBlendState(ID3D11BlendState* state, const FLOAT factor[4], UINT mask) {
  Bind(blendState, static_cast<D3D11BlendState*>(state), Blend, &changed);
  if (mask != sampleMask) {
    sampleMask = mask;
    changed |= Blend;
  }
  // A null factor stands for ones, which is also what Clear stores.
  static const FLOAT ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const FLOAT* value = factor != nullptr ? factor : ones;
  // Compared as bytes: a NaN equals itself and does not raise the flag on each call, while 0.0 and
  // -0.0 count as different.
  if (std::memcmp(value, blendFactor, sizeof(blendFactor)) != 0) {
    std::memcpy(blendFactor, value, sizeof(blendFactor));
    changed |= BlendFactor;
  }
}

void BoundState::SetDepthStencilState(ID3D11DepthStencilState* state, UINT reference) {
  Bind(depthStencilState, static_cast<D3D11DepthStencilState*>(state), DepthStencil, &changed);
  // The reference has its own flag, so changing it alone does not mark the state object.
  if (reference != stencilRef) {
    stencilRef = reference;
    changed |= StencilRef;
  }
}

void BoundState::SetRasterizerState(ID3D11RasterizerState* state) {
  Bind(rasterizerState, static_cast<D3D11RasterizerState*>(state), Rasterizer, &changed);
}

const char* BoundState::SetViewports(UINT numViewports, const D3D11_VIEWPORT* viewports) {
  if (numViewports > ViewportSlots) {
    return "NumViewports is more than the 16 viewport slots; the call is ignored";
  }
  if (numViewports > 0 && viewports == nullptr) {
    return "pViewports is null; the call is ignored";
  }
  // A null array gets here only with a count of 0, when nothing is copied. Entries past the new
  // count keep their old values, but GetSlots does not read them.
  std::copy(viewports, viewports + numViewports, this->viewports);
  viewportCount = numViewports;
  // Raised without a comparison, so setting the same viewports again marks them too.
  changed |= Viewport;
  return nullptr;
}

const char* BoundState::SetScissorRects(UINT numRects, const D3D11_RECT* rects) {
  if (numRects > ViewportSlots) {
    return "NumRects is more than the 16 scissor rect slots; the call is ignored";
  }
  if (numRects > 0 && rects == nullptr) {
    return "pRects is null; the call is ignored";
  }
  // The same rules as in SetViewports, with a count of its own: the number of rects may differ
  // from the number of viewports.
  std::copy(rects, rects + numRects, scissorRects);
  scissorCount = numRects;
  changed |= Scissor;
  return nullptr;
}

void BoundState::GetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer** buffers,
                                  UINT* strides, UINT* offsets) const {
  for (UINT i = 0; i < numBuffers; ++i) {
    const UINT slot = startSlot + i;
    // Slots out of range answer null and zeros, so the caller's arrays are filled for the whole of
    // numBuffers.
    const bool inRange = slot < VertexSlots;
    if (buffers != nullptr) {
      buffers[i] = inRange ? Held(vertexBuffers[slot].buffer) : nullptr;
    }
    if (strides != nullptr) {
      strides[i] = inRange ? vertexBuffers[slot].stride : 0;
    }
    if (offsets != nullptr) {
      offsets[i] = inRange ? vertexBuffers[slot].offset : 0;
    }
  }
}

void BoundState::GetIndexBuffer(ID3D11Buffer** buffer, DXGI_FORMAT* format, UINT* offset) const {
  if (buffer != nullptr) {
    *buffer = Held(indexBuffer);
  }
  if (format != nullptr) {
    *format = indexFormat;
  }
  if (offset != nullptr) {
    *offset = indexOffset;
  }
}

void BoundState::GetInputLayout(ID3D11InputLayout** layout) const {
  if (layout != nullptr) {
    *layout = Held(inputLayout);
  }
}

void BoundState::GetVertexShader(ID3D11VertexShader** shader) const {
  if (shader != nullptr) {
    *shader = Held(vertexShader);
  }
}

void BoundState::GetPixelShader(ID3D11PixelShader** shader) const {
  if (shader != nullptr) {
    *shader = Held(pixelShader);
  }
}

void BoundState::GetConstantBuffers(bool vertexStage, UINT startSlot, UINT numBuffers,
                                    ID3D11Buffer** buffers) const {
  if (buffers == nullptr) {
    return;
  }
  const BoundRef<D3D11Buffer>* slots = vertexStage ? vertexConstants : pixelConstants;
  for (UINT i = 0; i < numBuffers; ++i) {
    const UINT slot = startSlot + i;
    // The reference is taken per entry, so a buffer bound to two slots in the range has to be
    // released twice.
    buffers[i] = slot < ConstantSlots ? Held(slots[slot]) : nullptr;
  }
}

void BoundState::GetShaderResources(UINT stage, UINT startSlot, UINT numViews,
                                    ID3D11ShaderResourceView** views) const {
  if (views == nullptr) {
    return;
  }
  for (UINT i = 0; i < numViews; ++i) {
    const UINT slot = startSlot + i;
    views[i] = slot < ResourceSlots ? Held(shaderResources[stage][slot]) : nullptr;
  }
}

void BoundState::GetSamplers(UINT stage, UINT startSlot, UINT numSamplers,
                             ID3D11SamplerState** states) const {
  if (states == nullptr) {
    return;
  }
  for (UINT i = 0; i < numSamplers; ++i) {
    const UINT slot = startSlot + i;
    states[i] = slot < SamplerSlots ? Held(samplers[stage][slot]) : nullptr;
  }
}

void BoundState::GetRenderTargets(UINT numViews, ID3D11RenderTargetView** views,
                                  ID3D11DepthStencilView** depthView) const {
  if (views != nullptr) {
    for (UINT i = 0; i < numViews; ++i) {
      // No test against renderTargetCount is needed: the slots past it hold null.
      views[i] = i < TargetSlots ? Held(renderTargets[i]) : nullptr;
    }
  }
  if (depthView != nullptr) {
    *depthView = Held(depthStencil);
  }
}

void BoundState::GetBlendState(ID3D11BlendState** state, FLOAT factor[4], UINT* mask) const {
  if (state != nullptr) {
    *state = Held(blendState);
  }
  if (factor != nullptr) {
    // The size is taken from the member array, since factor is a pointer here despite its [4].
    std::memcpy(factor, blendFactor, sizeof(blendFactor));
  }
  if (mask != nullptr) {
    *mask = sampleMask;
  }
}

void BoundState::GetDepthStencilState(ID3D11DepthStencilState** state, UINT* reference) const {
  if (state != nullptr) {
    *state = Held(depthStencilState);
  }
  if (reference != nullptr) {
    *reference = stencilRef;
  }
}

void BoundState::GetRasterizerState(ID3D11RasterizerState** state) const {
  if (state != nullptr) {
    *state = Held(rasterizerState);
  }
}

namespace {

// Direct3D's getters of viewports and rects: with no array, how many are
// bound; with one, as many as it has room for, zeros past the bound ones.
template <typename T>
void GetSlots(const T* slots, UINT bound, UINT* count, T* values) {
  if (count == nullptr) {
    return;
  }
  // On entry *count is the room in values, on return the number bound, so it is read before it is
  // overwritten. With 2 bound and room for 4, two are copied, two zeroed values follow and *count
  // becomes 2; with room for 1, one is copied and *count still becomes 2.
  if (values != nullptr) {
    for (UINT i = 0; i < *count; ++i) {
      values[i] = i < bound ? slots[i] : T{};
    }
  }
  *count = bound;
}

}  // namespace

void BoundState::GetViewports(UINT* numViewports, D3D11_VIEWPORT* viewports) const {
  GetSlots(this->viewports, viewportCount, numViewports, viewports);
}

void BoundState::GetScissorRects(UINT* numRects, D3D11_RECT* rects) const {
  GetSlots(scissorRects, scissorCount, numRects, rects);
}

void BoundState::Clear() {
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
  for (UINT stage = 0; stage < Stages; ++stage) {
    for (BoundRef<D3D11ShaderResourceView>& view : shaderResources[stage]) view.Reset();
    for (BoundRef<D3D11SamplerState>& sampler : samplers[stage]) sampler.Reset();
    // The stage's view slots were emptied just above, so 0 keeps the rule that nothing is bound
    // from the end on.
    shaderResourceEnd[stage] = 0;
  }
  for (BoundRef<D3D11RenderTargetView>& view : renderTargets) view.Reset();
  renderTargetCount = 0;
  depthStencil.Reset();
  blendState.Reset();
  std::fill(std::begin(blendFactor), std::end(blendFactor), 1.0f);
  sampleMask = D3D11_DEFAULT_SAMPLE_MASK;
  depthStencilState.Reset();
  stencilRef = 0;
  rasterizerState.Reset();
  std::fill(std::begin(viewports), std::end(viewports), D3D11_VIEWPORT{});
  viewportCount = 0;
  std::fill(std::begin(scissorRects), std::end(scissorRects), D3D11_RECT{});
  scissorCount = 0;
  // Raised whole, even for parts that already had these values, so nothing set before the call is
  // taken as still current.
  changed = Everything;
}
