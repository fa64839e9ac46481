/*
 * Turns the calls made on the immediate context into Vulkan commands. Setters store bindings in
 * the bound state and record nothing; a draw then checks that state, brings the pipeline key up to
 * date, opens rendering, finds the pipeline and records what differs from what the recording
 * already has. Clears are put off in the rendering scope, while copies, resolves, uploads and
 * counting queries first leave rendering through Recorder. Submissions and waits pass through
 * CloseRecording, which ends rendering, suspends occlusion queries and records the clears still
 * pending. A call that breaks a rule is dropped and reported with the rule's text.
 */
#include "d3d11devicecontext.h"

#include <algorithm>
#include <cstring>

#include "common/comobject.h"
#include "common/debugreport.h"
#include "common/faultpoints.h"
#include "common/liveobjects.h"
#include "vulkan/gpubuffer.h"
#include "vulkan/gpucommands.h"
#include "vulkan/gpudevice.h"
#include "common/shaderbindings.h"
#include "vulkan/gpuimage.h"
#include "vulkan/gpusampler.h"
#include "vulkan/gpupipelines.h"
#include "d3d11blendstate.h"
#include "d3d11buffer.h"
#include "d3d11depthstencilstate.h"
#include "d3d11depthstencilview.h"
#include "d3d11inputlayout.h"
#include "d3d11pixelshader.h"
#include "d3d11query.h"
#include "d3d11rasterizerstate.h"
#include "d3d11rendertargetview.h"
#include "d3d11samplerstate.h"
#include "d3d11shaderresourceview.h"
#include "d3d11texture2d.h"
#include "textureresolve.h"
#include "d3d11vertexshader.h"
#include "devicerecord.h"
#include "formattable.h"
#include "resourcecast.h"

namespace {

// Shared by CopySubresourceRegion and UnmapTexture for recording that throws.
const char* const OutOfMemory = "out of memory";

// Direct3D's clip-space y points up the target; a viewport of negative
// height puts row 0 at the top as Direct3D does.
[[gnu::hot]] VkViewport Flipped(const D3D11_VIEWPORT& viewport) {
  // With TopLeftY 0 and Height 600 this gives y 600 and height -600. Clip-space y of +1 then lands
  // on 600 / 2 - 600 / 2 = row 0, and -1 on row 600.
  VkViewport flipped{};
  flipped.x = viewport.TopLeftX;
  flipped.y = viewport.TopLeftY + viewport.Height;
  flipped.width = viewport.Width;
  flipped.height = -viewport.Height;
  // Vulkan takes depth bounds from 0 to 1 unless an extension lifts that. The order of the
  // arguments matters too: std::max(0.0f, x) gives 0 when x is not a number, so the result is in
  // range for whatever the application passed.
  flipped.minDepth = std::min(1.0f, std::max(0.0f, viewport.MinDepth));
  flipped.maxDepth = std::min(1.0f, std::max(0.0f, viewport.MaxDepth));
  return flipped;
}

// Direct3D's scissor rect in Vulkan's terms: the part right of and below
// the target's origin, and nothing where it is empty.
VkRect2D Scissor(const D3D11_RECT& rect) {
  // Vulkan forbids a negative scissor offset, so the left and top edges are moved to 0 while right
  // and bottom stay. A rect from -10 to 100 gives offset 0 and width 100, not 110.
  const LONG left = std::max<LONG>(rect.left, 0);
  const LONG top = std::max<LONG>(rect.top, 0);
  VkRect2D scissor{};
  scissor.offset = {left, top};
  // Compared before subtracting, against the clamped edges: a rect from -30 to -5 has its left at
  // 0 and its right at -5, and the difference cast to unsigned would be a huge width. Such a rect
  // keeps the zero extent, which lets no pixel through.
  if (rect.right > left && rect.bottom > top) {
    scissor.extent = {static_cast<std::uint32_t>(rect.right - left),
                      static_cast<std::uint32_t>(rect.bottom - top)};
  }
  return scissor;
}

}  // namespace

// The translated default states are made once here, so that KeySource can use them wherever the
// application has bound a null rasterizer, depth-stencil or blend state. The count of live objects
// raised here is lowered in the destructor.
D3D11DeviceContext::D3D11DeviceContext(DeviceServices* device)
    : device(device),
      debug(device->Debug()),
      scope(*device),
      contents(*device),
      occlusion(*device),
      defaultRaster(D3D11RasterizerState::Translate(D3D11RasterizerState::Default(),
                                                    D3D11RasterizerState::FeaturesOf(*device))),
      defaultDepthStencil(D3D11DepthStencilState::Translate(D3D11DepthStencilState::Default())),
      defaultBlend(D3D11BlendState::Translate(D3D11BlendState::Default(), ~0u)) {
  LiveObjects::Created();
}

// The GPU's work is finished before the bindings are dropped, since recorded commands may still
// use what only the bindings keep alive. The result of Finish is ignored, as a destructor has
// nobody to hand it to and must not throw.
D3D11DeviceContext::~D3D11DeviceContext() {
  // Reached from the device's last Release: what cannot finish for want of
  // memory is waited for by the device's own end.
  Guarded(VK_ERROR_OUT_OF_HOST_MEMORY, [&] { return Finish(); });
  // What only the bindings kept goes now, while the device is whole.
  state.Clear();
  occlusion.Clear();
  LiveObjects::Destroyed();
}

// Many Direct3D calls return nothing, so this report is the one sign that such a call was dropped.
// The rule is a text that says what was broken.
void D3D11DeviceContext::Refused(const char* call, const char* rule) const {
  DebugReport::Refused(debug, call, rule);
}

void D3D11DeviceContext::Refused(const char* call, const char* rule,
                                 ID3D11DeviceChild* object) const {
  DebugReport::Refused(debug, call, rule, object);
}

HRESULT STDMETHODCALLTYPE D3D11DeviceContext::QueryInterface(REFIID riid, void** object) {
  return QueryThis<ID3D11DeviceContext, ID3D11DeviceChild>(this, riid, object);
}

// Each reference to the context is a reference to the device as well, so an application that holds
// just the context keeps the whole device alive.
ULONG STDMETHODCALLTYPE D3D11DeviceContext::AddRef() {
  device->Device()->AddRef();
  return ++references;
}

ULONG STDMETHODCALLTYPE D3D11DeviceContext::Release() {
  // The context can exist with a count of zero, as it lives as long as its device and not as its
  // own references. A surplus Release stops here; without this test the count would wrap and the
  // device would lose a reference that belongs to someone else.
  if (references == 0) {
    return 0;
  }
  // Copied to a local because the member may no longer exist once the device has been released.
  const ULONG left = --references;
  // May destroy the device and with it this context: nothing after it.
  device->Device()->Release();
  return left;
}

// The caller gets a counted reference and has to release it.
void STDMETHODCALLTYPE D3D11DeviceContext::GetDevice(ID3D11Device** result) {
  if (result != nullptr) {
    device->Device()->AddRef();
    *result = device->Device();
  }
}

// ---- Bound state ------------------------------------------------------------

[[gnu::hot]] void STDMETHODCALLTYPE D3D11DeviceContext::VSSetConstantBuffers(
    UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers) {
  // The bound state checks the range and the buffers and answers null or the rule that was broken;
  // the other setters that report follow this pattern. The flag picks the stage: true for the
  // vertex program's constant buffers, false for the pixel program's.
  if (const char* rule = state.SetConstantBuffers(true, startSlot, numBuffers, buffers)) {
    Refused("ID3D11DeviceContext::VSSetConstantBuffers", rule);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::PSSetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                                ID3D11Buffer* const* buffers) {
  if (const char* rule = state.SetConstantBuffers(false, startSlot, numBuffers, buffers)) {
    Refused("ID3D11DeviceContext::PSSetConstantBuffers", rule);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::PSSetShaderResources(
    UINT startSlot, UINT numViews, ID3D11ShaderResourceView* const* views) {
  // A rule and a hazard are separate answers: the rule is reported as a refusal, the hazard as a
  // warning. They are tested one after the other, not as alternatives, so that a call that yields
  // both reports both.
  const char* hazard = nullptr;
  if (const char* rule =
          state.SetShaderResources(ShaderBindings::Pixel, startSlot, numViews, views, &hazard)) {
    Refused("ID3D11DeviceContext::PSSetShaderResources", rule);
  }
  if (hazard != nullptr) {
    DebugReport::Warned(debug, "ID3D11DeviceContext::PSSetShaderResources", hazard);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::VSSetShaderResources(
    UINT startSlot, UINT numViews, ID3D11ShaderResourceView* const* views) {
  const char* hazard = nullptr;
  if (const char* rule =
          state.SetShaderResources(ShaderBindings::Vertex, startSlot, numViews, views, &hazard)) {
    Refused("ID3D11DeviceContext::VSSetShaderResources", rule);
  }
  if (hazard != nullptr) {
    DebugReport::Warned(debug, "ID3D11DeviceContext::VSSetShaderResources", hazard);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::PSSetSamplers(UINT startSlot, UINT numSamplers,
                                                         ID3D11SamplerState* const* samplers) {
  if (const char* rule =
          state.SetSamplers(ShaderBindings::Pixel, startSlot, numSamplers, samplers)) {
    Refused("ID3D11DeviceContext::PSSetSamplers", rule);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::VSSetSamplers(UINT startSlot, UINT numSamplers,
                                                         ID3D11SamplerState* const* samplers) {
  if (const char* rule =
          state.SetSamplers(ShaderBindings::Vertex, startSlot, numSamplers, samplers)) {
    Refused("ID3D11DeviceContext::VSSetSamplers", rule);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::PSGetShaderResources(UINT startSlot, UINT numViews,
                                                                ID3D11ShaderResourceView** views) {
  state.GetShaderResources(ShaderBindings::Pixel, startSlot, numViews, views);
}

void STDMETHODCALLTYPE D3D11DeviceContext::VSGetShaderResources(UINT startSlot, UINT numViews,
                                                                ID3D11ShaderResourceView** views) {
  state.GetShaderResources(ShaderBindings::Vertex, startSlot, numViews, views);
}

void STDMETHODCALLTYPE D3D11DeviceContext::PSGetSamplers(UINT startSlot, UINT numSamplers,
                                                         ID3D11SamplerState** samplers) {
  state.GetSamplers(ShaderBindings::Pixel, startSlot, numSamplers, samplers);
}

void STDMETHODCALLTYPE D3D11DeviceContext::VSGetSamplers(UINT startSlot, UINT numSamplers,
                                                         ID3D11SamplerState** samplers) {
  state.GetSamplers(ShaderBindings::Vertex, startSlot, numSamplers, samplers);
}

// Class linkage is outside the subset: no program has class instances.
[[gnu::hot]] void STDMETHODCALLTYPE D3D11DeviceContext::PSSetShader(ID3D11PixelShader* shader,
                                                                    ID3D11ClassInstance* const*,
                                                                    UINT) {
  state.SetPixelShader(shader);
}

[[gnu::hot]] void STDMETHODCALLTYPE D3D11DeviceContext::VSSetShader(ID3D11VertexShader* shader,
                                                                    ID3D11ClassInstance* const*,
                                                                    UINT) {
  state.SetVertexShader(shader);
}

[[gnu::hot]] void STDMETHODCALLTYPE
D3D11DeviceContext::IASetInputLayout(ID3D11InputLayout* layout) {
  state.SetInputLayout(layout);
}

[[gnu::hot]] void STDMETHODCALLTYPE D3D11DeviceContext::IASetVertexBuffers(
    UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers, const UINT* strides,
    const UINT* offsets) {
  if (const char* rule = state.SetVertexBuffers(startSlot, numBuffers, buffers, strides, offsets)) {
    Refused("ID3D11DeviceContext::IASetVertexBuffers", rule);
  }
}

[[gnu::hot]] void STDMETHODCALLTYPE D3D11DeviceContext::IASetIndexBuffer(ID3D11Buffer* buffer,
                                                                         DXGI_FORMAT format,
                                                                         UINT offset) {
  if (const char* rule = state.SetIndexBuffer(buffer, format, offset)) {
    Refused("ID3D11DeviceContext::IASetIndexBuffer", rule);
  }
}

[[gnu::hot]] void STDMETHODCALLTYPE
D3D11DeviceContext::IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY value) {
  state.SetTopology(value);
}

void STDMETHODCALLTYPE D3D11DeviceContext::OMSetRenderTargets(UINT numViews,
                                                              ID3D11RenderTargetView* const* views,
                                                              ID3D11DepthStencilView* depthView) {
  // As for the shader resources, the hazard comes back beside the rule and is reported as a
  // warning of its own.
  const char* hazard = nullptr;
  if (const char* rule = state.SetRenderTargets(numViews, views, depthView, &hazard)) {
    Refused("ID3D11DeviceContext::OMSetRenderTargets", rule);
  }
  if (hazard != nullptr) {
    DebugReport::Warned(debug, "ID3D11DeviceContext::OMSetRenderTargets", hazard);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::OMSetBlendState(ID3D11BlendState* value,
                                                           const FLOAT blendFactor[4],
                                                           UINT sampleMask) {
  state.SetBlendState(value, blendFactor, sampleMask);
}

void STDMETHODCALLTYPE D3D11DeviceContext::OMSetDepthStencilState(ID3D11DepthStencilState* value,
                                                                  UINT reference) {
  state.SetDepthStencilState(value, reference);
}

void STDMETHODCALLTYPE D3D11DeviceContext::RSSetState(ID3D11RasterizerState* value) {
  state.SetRasterizerState(value);
}

void STDMETHODCALLTYPE D3D11DeviceContext::RSSetViewports(UINT numViewports,
                                                          const D3D11_VIEWPORT* viewports) {
  if (const char* rule = state.SetViewports(numViewports, viewports)) {
    Refused("ID3D11DeviceContext::RSSetViewports", rule);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::OMGetRenderTargets(UINT numViews,
                                                              ID3D11RenderTargetView** views,
                                                              ID3D11DepthStencilView** depthView) {
  state.GetRenderTargets(numViews, views, depthView);
}

void STDMETHODCALLTYPE D3D11DeviceContext::OMGetBlendState(ID3D11BlendState** value,
                                                           FLOAT blendFactor[4], UINT* sampleMask) {
  state.GetBlendState(value, blendFactor, sampleMask);
}

void STDMETHODCALLTYPE D3D11DeviceContext::OMGetDepthStencilState(ID3D11DepthStencilState** value,
                                                                  UINT* reference) {
  state.GetDepthStencilState(value, reference);
}

void STDMETHODCALLTYPE D3D11DeviceContext::RSSetScissorRects(UINT numRects,
                                                             const D3D11_RECT* rects) {
  if (const char* rule = state.SetScissorRects(numRects, rects)) {
    Refused("ID3D11DeviceContext::RSSetScissorRects", rule);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::RSGetState(ID3D11RasterizerState** value) {
  state.GetRasterizerState(value);
}

void STDMETHODCALLTYPE D3D11DeviceContext::VSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                                ID3D11Buffer** buffers) {
  state.GetConstantBuffers(true, startSlot, numBuffers, buffers);
}

void STDMETHODCALLTYPE D3D11DeviceContext::PSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                                ID3D11Buffer** buffers) {
  state.GetConstantBuffers(false, startSlot, numBuffers, buffers);
}

void STDMETHODCALLTYPE D3D11DeviceContext::PSGetShader(ID3D11PixelShader** shader,
                                                       ID3D11ClassInstance**, UINT* numInstances) {
  state.GetPixelShader(shader);
  // PSSetShader ignores the class instances it is given, so there are none to return. Just the
  // count is written; the instance array stays as the caller passed it.
  if (numInstances != nullptr) {
    *numInstances = 0;
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::VSGetShader(ID3D11VertexShader** shader,
                                                       ID3D11ClassInstance**, UINT* numInstances) {
  state.GetVertexShader(shader);
  // Zero for the same reason as in PSGetShader: VSSetShader keeps no class instances.
  if (numInstances != nullptr) {
    *numInstances = 0;
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::IAGetInputLayout(ID3D11InputLayout** layout) {
  state.GetInputLayout(layout);
}

void STDMETHODCALLTYPE D3D11DeviceContext::IAGetVertexBuffers(UINT startSlot, UINT numBuffers,
                                                              ID3D11Buffer** buffers, UINT* strides,
                                                              UINT* offsets) {
  state.GetVertexBuffers(startSlot, numBuffers, buffers, strides, offsets);
}

void STDMETHODCALLTYPE D3D11DeviceContext::IAGetIndexBuffer(ID3D11Buffer** buffer,
                                                            DXGI_FORMAT* format, UINT* offset) {
  state.GetIndexBuffer(buffer, format, offset);
}

void STDMETHODCALLTYPE
D3D11DeviceContext::IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology) {
  if (topology != nullptr) {
    *topology = state.topology;
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::RSGetViewports(UINT* numViewports,
                                                          D3D11_VIEWPORT* viewports) {
  state.GetViewports(numViewports, viewports);
}

void STDMETHODCALLTYPE D3D11DeviceContext::RSGetScissorRects(UINT* numRects, D3D11_RECT* rects) {
  state.GetScissorRects(numRects, rects);
}

void STDMETHODCALLTYPE D3D11DeviceContext::ClearState() {
  state.Clear();
}

HRESULT STDMETHODCALLTYPE D3D11DeviceContext::FinishCommandList(BOOL, ID3D11CommandList** list) {
  // Nulled before the refusal, so that a caller who ignores the result holds no stray pointer that
  // it might later release.
  if (list != nullptr) {
    *list = nullptr;
  }
  Refused("ID3D11DeviceContext::FinishCommandList", "an immediate context records no command list");
  return DXGI_ERROR_INVALID_CALL;
}

// ---- Draws --------------------------------------------------------------------

[[gnu::hot]] bool D3D11DeviceContext::Prepare(const char* call, bool indexed,
                                              VkCommandBuffer* result) {
  // Each step runs only while no rule is broken, and their order counts: CheckBound makes sure of
  // the vertex shader that UpdateKey and FindPipeline use without a null test. The change bits are
  // read once at the start, so that UpdateKey and OpenRendering judge by the same set although
  // UpdateKey calls state.Drawn in between. On false nothing has been written to result, and the
  // caller must not draw.
  const std::uint32_t changed = state.Changed();
  const char* rule = CheckBound(indexed);
  if (rule == nullptr) {
    rule = UpdateKey(changed);
  }
  VkCommandBuffer commands = VK_NULL_HANDLE;
  if (rule == nullptr) {
    rule = OpenRendering(changed, &commands);
  }
  if (rule == nullptr) {
    rule = FindPipeline();
  }
  if (rule != nullptr) {
    Refused(call, rule);
    return false;
  }
  // A Vulkan command buffer starts with no state bound. The record is therefore told which
  // recording this draw goes to before the steps below ask it what has changed.
  recorded.Draw(device->Commands().RecordingSerial());
  BindPipeline(commands);
  BindVertexBuffers(commands);
  if (indexed) {
    BindIndexBuffer(commands);
  }
  PushDescriptors(commands);
  *result = commands;
  return true;
}

[[gnu::hot]] const char* D3D11DeviceContext::CheckBound(bool indexed) const {
  // Tested first because the later steps read the vertex shader without asking. A missing pixel
  // shader is no error: such a draw can still write depth.
  if (state.vertexShader == nullptr) {
    return "no vertex shader is bound; the draw is dropped";
  }
  // Just the first viewport is looked at, as it is the one BindPipeline sets. Written as not
  // greater than zero, the test also catches a width or height that is not a number, which a test
  // for less or equal would let pass.
  if (state.viewportCount == 0 || !(state.viewports[0].Width > 0.0f) ||
      !(state.viewports[0].Height > 0.0f)) {
    return "no viewport of positive size is set; the draw is dropped";
  }
  // A draw without indices ignores the index buffer, so a wrong one left bound from earlier does
  // not stop it.
  if (!indexed) {
    return nullptr;
  }
  if (state.indexBuffer == nullptr) {
    return "no index buffer is bound; the draw is dropped";
  }
  if (!(state.indexBuffer->Desc().BindFlags & D3D11_BIND_INDEX_BUFFER)) {
    return "the bound index buffer was not made with D3D11_BIND_INDEX_BUFFER";
  }
  // BindIndexBuffer takes whatever is not R16 for 32-bit indices, so other formats have to be
  // turned away here.
  if (state.indexFormat != DXGI_FORMAT_R16_UINT && state.indexFormat != DXGI_FORMAT_R32_UINT) {
    return "the index format is neither DXGI_FORMAT_R16_UINT nor DXGI_FORMAT_R32_UINT";
  }
  return nullptr;
}

[[gnu::hot]] const char* D3D11DeviceContext::UpdateKey(std::uint32_t changed) {
  // Most draws change no part of the key: they skip it whole.
  if (changed & (PipelineKey::Parts | BoundState::Viewport)) {
    // The programs decide which constant buffers, textures and samplers are read, so the binding
    // layout is built again when either program changes, and not for other changes of state.
    if (changed & BoundState::Programs) {
      UpdateBindings();
    }
    // Update answers whether the key became another one. Only then is the pipeline kept from the
    // last draw given up; setting a state that yields the same key keeps it and saves the lookup.
    if (key.Update(KeySource(changed), changed)) {
      pipeline = VK_NULL_HANDLE;
    }
  }
  // Reached on each draw that passes CheckBound, whether or not the key was touched. Prepare holds
  // its own copy of the change bits, which OpenRendering still needs after this.
  state.Drawn();
  if (bindingLayout == nullptr) {
    UpdateBindings();  // tried again after running out of memory
  }
  // The key's rule goes before that of the bindings when both are broken. Both are asked at each
  // draw, not just when something changed, so a state that cannot be drawn is refused again each
  // time until it is mended.
  const char* broken = key.Broken() != nullptr ? key.Broken() : bindingsBroken;
  if (broken != nullptr) {
    // Without this, a pipeline found for earlier bindings could be used once the state is whole
    // again. FindPipeline has to look it up anew.
    pipeline = VK_NULL_HANDLE;
  }
  return broken;
}

// Gathers what the pipeline depends on from the bound state. Null state objects are replaced by
// the defaults translated in the constructor. The source points into the vertex shader's module
// and the input layout instead of copying them, so it is good only while those stay bound;
// UpdateKey uses it up at once.
PipelineKey::Source D3D11DeviceContext::KeySource(std::uint32_t changed) {
  PipelineKey::Source source;
  source.vertexShader = state.vertexShader->Shader()->Id();
  // The pixel program as linked to the vertex program's outputs.
  source.fragmentShader = state.pixelShader != nullptr
                              ? state.pixelShader->LinkedTo(*state.vertexShader.Get())->Id()
                              : 0;
  source.programInputs = &state.vertexShader->Module().Inputs();
  source.elements = state.inputLayout != nullptr ? &state.inputLayout->Elements() : nullptr;
  // The strides of all slots are handed over, including those of empty slots; which of them count
  // depends on the elements and the program inputs given above.
  for (UINT slot = 0; slot < BoundState::VertexSlots; ++slot) {
    source.strides[slot] = state.vertexBuffers[slot].stride;
  }
  source.topology = state.topology;
  source.raster =
      state.rasterizerState != nullptr ? state.rasterizerState->Vulkan() : defaultRaster;
  source.blend = state.blendState != nullptr ? state.blendState->Vulkan() : defaultBlend;
  source.sampleMask = state.sampleMask;
  source.colorCount = state.renderTargetCount;
  // A null target keeps its place with an undefined format, since the index is the output number
  // of the pixel program. Targets A, null, B give the formats A, undefined, B, and B is still
  // written by output 2.
  for (UINT i = 0; i < state.renderTargetCount; ++i) {
    source.colorFormats[i] = state.renderTargets[i] != nullptr
                                 ? state.renderTargets[i]->View()->Format()
                                 : VK_FORMAT_UNDEFINED;
  }
  D3D11DepthStencilView* depth = state.depthStencil.Get();
  source.depthFormat = depth != nullptr ? depth->View()->Format() : VK_FORMAT_UNDEFINED;
  source.stencil = depth != nullptr && depth->HasStencil();
  source.depthStencil =
      state.depthStencilState != nullptr ? state.depthStencilState->Vulkan() : defaultDepthStencil;
  // Zero samples marks a missing target, which differs from the 1 of a target that is not
  // multisampled.
  for (UINT i = 0; i < state.renderTargetCount; ++i) {
    source.colorSamples[i] = state.renderTargets[i] != nullptr
                                 ? state.renderTargets[i]->View()->Image().Desc().samples
                                 : 0;
  }
  source.depthSamples = depth != nullptr ? depth->View()->Image().Desc().samples : 0;
  // These two flags come from the Direct3D description, not from the translated state. With no
  // rasterizer state bound both are false, as in Direct3D's default.
  const D3D11RasterizerState* raster = state.rasterizerState.Get();
  source.multisampleEnable = raster != nullptr && raster->Desc().MultisampleEnable;
  source.antialiasedLineEnable = raster != nullptr && raster->Desc().AntialiasedLineEnable;
  source.lineModes = device->Gpu().LineModesSupported();
  // Asked only when the viewport changed: the rule counts the viewports
  // drawn with.
  if (changed & BoundState::Viewport) {
    source.viewport = recorded.PipelineViewport(Flipped(state.viewports[0]));
  }
  return source;
}

[[gnu::hot]] const char* D3D11DeviceContext::OpenRendering(std::uint32_t changed,
                                                           VkCommandBuffer* result) {
  // This continues the open recording or begins one, and null means that neither worked. It is
  // asked before the rest because barriers, queries and rendering all have to go into the same
  // command buffer.
  VkCommandBuffer commands = RenderingScope::Recording(*device);
  if (commands == VK_NULL_HANDLE) {
    return "recording failed (out of memory); the draw is dropped";
  }
  // Must come before the scope is asked whether it is open. An image that needs a barrier makes
  // PrepareImages end the rendering, and the test below then sees it closed and begins it again.
  PrepareImages(commands);
  // Occlusion queries count on in a recording of its own.
  if (occlusion.Suspended()) {
    // Done while rendering is closed: CloseRecording suspends the queries after it has ended the
    // scope, and Vulkan wants a query begun and ended on the same side of a render pass boundary.
    occlusion.Resume(commands, device->Commands().RecordingSerial());
  }
  // Draws that follow each other with the same targets share one rendering. It is begun anew only
  // when the targets changed or something, such as a copy or a barrier, ended it.
  if (!scope.Open() || (changed & BoundState::Targets)) {
    // Just the first renderTargetCount entries are filled and the others stay uninitialised, so
    // the array must be passed on together with that count.
    GpuImageView* colors[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT];
    for (UINT i = 0; i < state.renderTargetCount; ++i) {
      // A null entry keeps the later targets at their output numbers, in step with the formats
      // KeySource collected.
      colors[i] =
          state.renderTargets[i] != nullptr ? state.renderTargets[i]->View().get() : nullptr;
    }
    D3D11DepthStencilView* depth = state.depthStencil.Get();
    if (!scope.Begin(commands, colors, state.renderTargetCount,
                     depth != nullptr ? depth->View().get() : nullptr,
                     depth != nullptr && depth->HasStencil())) {
      return "no render target or depth-stencil view is bound; the draw is dropped";
    }
  }
  *result = commands;
  return nullptr;
}

[[gnu::hot]] const char* D3D11DeviceContext::FindPipeline() {
  // The pipeline found for an earlier draw is still right, because UpdateKey sets it to null
  // whenever the key changes or a rule is broken.
  if (pipeline != VK_NULL_HANDLE) {
    return nullptr;
  }
  // The same linked pixel program whose id KeySource put in the key. Another variant here would
  // store a pipeline under a key that does not describe it.
  const GpuShader* fragment = state.pixelShader != nullptr
                                  ? state.pixelShader->LinkedTo(*state.vertexShader.Get())
                                  : nullptr;
  if (device->Pipelines().Get(key.Key(), *state.vertexShader->Shader(), fragment, *bindingLayout,
                              &pipeline) != VK_SUCCESS) {
    // Left null, so that the next draw tries again instead of binding what a failed call may have
    // left behind.
    pipeline = VK_NULL_HANDLE;
    return "the pipeline for the bound state could not be made; the draw is dropped";
  }
  return nullptr;
}

[[gnu::hot]] void D3D11DeviceContext::BindPipeline(VkCommandBuffer commands) {
  // Comes before the tests of the separate states, which ask the same record: by then it knows the
  // new pipeline and which of those states the key says are read. Each command below is recorded
  // only if its value differs, since many draws in a row tend to share them.
  if (recorded.ChangesPipeline(
          pipeline, {key.ReadsViewport(), key.ReadsScissor(), key.ReadsStencilReference(),
                     key.ReadsBlendConstants()})) {
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
  }
  // One viewport and one scissor rect are recorded, the first of each; others the application set
  // have no effect on the draw.
  const VkViewport viewport = Flipped(state.viewports[0]);
  if (recorded.ChangesViewport(viewport)) {
    vkCmdSetViewport(commands, 0, 1, &viewport);
  }
  // Without a rect the test passes nothing.
  const VkRect2D scissor = state.scissorCount > 0 ? Scissor(state.scissorRects[0]) : VkRect2D{};
  if (recorded.ChangesScissor(scissor)) {
    vkCmdSetScissor(commands, 0, 1, &scissor);
  }
  // Direct3D stencil values have eight bits, so the higher bits are cut off before comparing. A
  // reference of 0x1ff becomes 0xff, and a change in the upper bits alone records nothing.
  if (recorded.ChangesStencilReference(state.stencilRef & 0xff)) {
    vkCmdSetStencilReference(commands, VK_STENCIL_FACE_FRONT_AND_BACK, state.stencilRef & 0xff);
  }
  if (recorded.ChangesBlendConstants(state.blendFactor)) {
    vkCmdSetBlendConstants(commands, state.blendFactor);
  }
}

[[gnu::hot]] void D3D11DeviceContext::BindVertexBuffers(VkCommandBuffer commands) {
  // Walks the bindings the pipeline was built with, not the slots the application filled. A buffer
  // bound to a slot that the pipeline does not read costs nothing, and a slot it reads gets some
  // buffer even when empty.
  const GpuPipelineKey& built = key.Key();
  for (UINT i = 0; i < built.bindingCount; ++i) {
    const UINT slot = built.bindings[i].binding;
    D3D11Buffer* buffer = state.vertexBuffers[slot].buffer.Get();
    // An empty slot reads zeros, as in Direct3D.
    VkBuffer handle = device->ZeroBuffer().Handle();
    VkDeviceSize offset = 0;
    // A buffer made without the vertex flag is treated like an empty slot, and the buffer of zeros
    // is bound in its place.
    if (buffer != nullptr && (buffer->Desc().BindFlags & D3D11_BIND_VERTEX_BUFFER)) {
      const D3D11Buffer::Location at = buffer->Use();
      handle = at.buffer;
      // A buffer may begin inside a larger Vulkan buffer, so both offsets add up: a location at
      // 4096 and an application offset of 64 give 4160. The location is asked for again at each
      // draw and not remembered here.
      offset = at.offset + state.vertexBuffers[slot].offset;
    }
    if (recorded.ChangesVertexBuffer(slot, handle, offset)) {
      vkCmdBindVertexBuffers(commands, slot, 1, &handle, &offset);
    }
  }
}

[[gnu::hot]] void D3D11DeviceContext::BindIndexBuffer(VkCommandBuffer commands) {
  // There is no null test because CheckBound refused the draw if no index buffer was bound. It
  // also left just two formats, so not being R16 means R32 here.
  const D3D11Buffer::Location indices = state.indexBuffer->Use();
  const VkDeviceSize offset = indices.offset + state.indexOffset;
  const VkIndexType type =
      state.indexFormat == DXGI_FORMAT_R16_UINT ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32;
  if (recorded.ChangesIndexBuffer(indices.buffer, offset, type)) {
    vkCmdBindIndexBuffer(commands, indices.buffer, offset, type);
  }
}

// Builds two lists in step from the programs' resources: the signature, which Vulkan's layout is
// made from, and the fetches, which say where in the bound state each entry is found. Entry i of
// one belongs to entry i of the other, and PushDescriptors relies on that. The vertex program's
// resources come first, then the pixel program's.
void D3D11DeviceContext::UpdateBindings() {
  using namespace ShaderBindings;
  GpuBindingSignature signature;
  // Clears the unused entries and the padding too, so that two signatures of the same contents are
  // the same bytes. It also starts the count at 0.
  std::memset(&signature, 0, sizeof(signature));
  imageFetchCount = 0;
  bool overflow = false;
  auto add = [&](const SpirvModule& module, Stage stage) {
    for (const SpirvModule::Resource& resource : module.Resources()) {
      // Tested before the entry is written, because fetches and signature.entries have room for no
      // more. Adding stops at once, and the flag makes the whole draw be refused below instead of
      // drawn with part of its resources.
      if (signature.count == GpuMaxBindings) {
        overflow = true;
        return;
      }
      // A binding number is the sum of the stage's base, the base of the resource's kind and the
      // Direct3D slot, so taking off both bases gives the slot. If, say, the stage's base were 100
      // and the kind's 20, binding 123 would be local 23 and slot 3.
      const std::uint32_t local = resource.binding - StageBase(stage);
      Fetch& fetch = fetches[signature.count];
      fetch.stage = static_cast<std::uint8_t>(stage);
      fetch.type = VK_IMAGE_VIEW_TYPE_2D;
      GpuBindingLayout::Kind kind = GpuBindingLayout::UniformBuffer;
      switch (resource.kind) {
        case SpirvModule::Kind::UniformBuffer:
          fetch.slot = static_cast<std::uint16_t>(local - ConstantBufferBase);
          break;
        case SpirvModule::Kind::Image:
          kind = GpuBindingLayout::SampledImage;
          fetch.slot = static_cast<std::uint16_t>(local - ShaderResourceBase);
          // The dimension the program declares, kept to be compared with the view bound at draw
          // time. What is neither an array nor a cube is taken as plain 2D.
          fetch.type =
              resource.image == SpirvModule::ImageType::Texture2DArray ? VK_IMAGE_VIEW_TYPE_2D_ARRAY
              : resource.image == SpirvModule::ImageType::TextureCube  ? VK_IMAGE_VIEW_TYPE_CUBE
              : resource.image == SpirvModule::ImageType::TextureCubeArray
                  ? VK_IMAGE_VIEW_TYPE_CUBE_ARRAY
                  : VK_IMAGE_VIEW_TYPE_2D;
          // The count has not yet been raised, so this is the index of the entry being made. The
          // separate list lets PrepareImages visit the images without going over buffers and
          // samplers.
          imageFetches[imageFetchCount++] = static_cast<std::uint8_t>(signature.count);
          break;
        case SpirvModule::Kind::Sampler:
          kind = GpuBindingLayout::Sampler;
          fetch.slot = static_cast<std::uint16_t>(local - SamplerBase);
          break;
      }
      fetch.kind = static_cast<std::uint8_t>(kind);
      // The count is raised last, once the fetch and the entry at this index are both complete.
      signature.entries[signature.count++] = GpuBindingLayout::Entry(resource.binding, kind);
    }
  };
  add(state.vertexShader->Module(), Vertex);
  if (state.pixelShader != nullptr) {
    add(state.pixelShader->Module(), Pixel);
  }
  // Both results are reset first, so that an earlier failure or layout does not outlast the
  // programs it belonged to. After a failure the layout stays null, which makes UpdateKey call
  // this method again at the next draw.
  bindingsBroken = nullptr;
  bindingLayout = nullptr;
  if (overflow) {
    bindingsBroken =
        "the programs read more than 32 constant buffers, textures and samplers "
        "together, which is not done here";
  } else if (device->Pipelines().BindingLayout(signature, &bindingLayout) != VK_SUCCESS) {
    bindingLayout = nullptr;
    bindingsBroken = "the programs' binding layout could not be made (out of memory)";
  }
}

[[gnu::hot]] void D3D11DeviceContext::PrepareImages(VkCommandBuffer commands) {
  // Barriers cannot be recorded freely inside rendering, so the images the programs will read are
  // looked at before it is opened. A draw whose images are all readable already changes nothing
  // and leaves the open rendering alone.
  for (std::uint32_t i = 0; i < imageFetchCount; ++i) {
    const Fetch& fetch = fetches[imageFetches[i]];
    D3D11ShaderResourceView* view = state.shaderResources[fetch.stage][fetch.slot].Get();
    // The same test as in PushDescriptors, which gives such an entry the view of zeros; the bound
    // image is not read, so it needs no barrier.
    if (view == nullptr || view->Type() != fetch.type) {
      continue;
    }
    GpuImage& image = view->View().Image();
    // An image can have the right layout and still have a clear waiting in the scope, which must
    // be recorded before the read. For example, a shadow map just drawn is in another layout and
    // gets a barrier at the first draw that samples it; the second such draw finds the layout
    // right and goes on.
    if (image.Layout() != view->ReadLayout() || scope.Clears(image)) {
      // Last drawn into, copied or cleared: clears first, then one barrier.
      scope.End();
      scope.RecordClears(commands);
      image.Transition(commands, view->ReadLayout());
    }
  }
}

[[gnu::hot]] void D3D11DeviceContext::PushDescriptors(VkCommandBuffer commands) {
  // Fills one descriptor for each entry of the signature from the place its fetch names. Prepare
  // calls this last, when UpdateKey has made sure that bindingLayout is not null.
  const GpuBindingSignature& signature = bindingLayout->Signature();
  const std::uint64_t serial = device->Commands().RecordingSerial();
  GpuDescriptor descriptors[GpuMaxBindings];
  // Each kind of descriptor writes just some of the fields. Zeroing the used entries gives the
  // others a fixed value, so that ChangesDescriptors is not handed leftovers of the stack.
  std::memset(descriptors, 0, signature.count * sizeof(GpuDescriptor));
  for (std::uint32_t i = 0; i < signature.count; ++i) {
    const Fetch& fetch = fetches[i];
    GpuDescriptor& descriptor = descriptors[i];
    if (fetch.kind == GpuBindingLayout::UniformBuffer) {
      // An empty slot reads zeros, as in Direct3D.
      D3D11Buffer* buffer =
          (fetch.stage == ShaderBindings::Vertex ? state.vertexConstants
                                                 : state.pixelConstants)[fetch.slot]
              .Get();
      if (buffer != nullptr && (buffer->Desc().BindFlags & D3D11_BIND_CONSTANT_BUFFER)) {
        const D3D11Buffer::Location at = buffer->Use();
        // The range is the buffer's own size and not what remains of the Vulkan buffer it lies in.
        descriptor.buffer = {at.buffer, at.offset, buffer->Desc().ByteWidth};
      } else {
        descriptor.buffer = {device->ZeroBuffer().Handle(), 0, device->ZeroBuffer().Size()};
      }
    } else if (fetch.kind == GpuBindingLayout::SampledImage) {
      // An empty slot, or a view of another kind than declared, reads zeros.
      D3D11ShaderResourceView* view = state.shaderResources[fetch.stage][fetch.slot].Get();
      if (view != nullptr && view->Type() == fetch.type) {
        // Marks the view as used by the recording now being made, so that its last use can be
        // compared with what the GPU has completed. The sampler below is marked in the same way.
        view->View().lastUse = serial;
        descriptor.image.imageView = view->View().Handle();
        descriptor.image.imageLayout = view->ReadLayout();
      } else {
        // The zeros come in one view for each type, because Vulkan wants the view's type to fit
        // the dimension the program declared.
        descriptor.image.imageView = device->ZeroView(fetch.type).Handle();
        descriptor.image.imageLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
      }
    } else {
      D3D11SamplerState* sampler = state.samplers[fetch.stage][fetch.slot].Get();
      if (sampler != nullptr) {
        sampler->Sampler().lastUse = serial;
        descriptor.image.sampler = sampler->Sampler().Handle();
      } else {
        // Vulkan needs a real sampler here, so an empty slot gets the device's default one.
        descriptor.image.sampler = device->DefaultSampler().Handle();
      }
    }
  }
  // Pushed only when the layout or a descriptor differs from the last push in this recording. The
  // whole set is written at once through the layout's template, which is why all entries are
  // filled above even if a single slot changed.
  if (recorded.ChangesDescriptors(bindingLayout, descriptors, signature.count)) {
    device->Gpu().CmdPushDescriptorSetWithTemplate(commands, bindingLayout->Template(),
                                                   bindingLayout->Layout(), 0, descriptors);
  }
}

[[gnu::hot]] void STDMETHODCALLTYPE D3D11DeviceContext::DrawIndexed(UINT indexCount,
                                                                    UINT startIndexLocation,
                                                                    INT baseVertexLocation) {
  const char* const call = "ID3D11DeviceContext::DrawIndexed";
  Enter(call, [&] {
    // Counted before the checks, so empty and refused draws are in the count too.
    DeviceRecord::DrewIndexed(indexCount);
    VkCommandBuffer commands = VK_NULL_HANDLE;
    // An empty draw returns before Prepare, so it opens no rendering and reports no missing state.
    if (indexCount == 0 || !Prepare(call, true, &commands)) {
      return;
    }
    // Copies that StartAtZero may change to 0 after moving the start into the vertex buffer
    // offsets.
    std::int32_t base = baseVertexLocation;
    std::uint32_t firstInstance = 0;
    StartAtZero(commands, &base, &firstInstance);
    // The first instance is a plain 0: StartAtZero was given 0 for it and has nothing to move.
    vkCmdDrawIndexed(commands, indexCount, 1, startIndexLocation, base, 0);
    Recorded();
  });
}

void STDMETHODCALLTYPE D3D11DeviceContext::DrawIndexedInstanced(UINT indexCountPerInstance,
                                                                UINT instanceCount,
                                                                UINT startIndexLocation,
                                                                INT baseVertexLocation,
                                                                UINT startInstanceLocation) {
  const char* const call = "ID3D11DeviceContext::DrawIndexedInstanced";
  Enter(call, [&] {
    DeviceRecord::DrewIndexed(indexCountPerInstance * instanceCount);
    VkCommandBuffer commands = VK_NULL_HANDLE;
    // Either count being zero makes the draw empty, and Prepare is then not called.
    if (indexCountPerInstance == 0 || instanceCount == 0 || !Prepare(call, true, &commands)) {
      return;
    }
    std::int32_t base = baseVertexLocation;
    std::uint32_t firstInstance = startInstanceLocation;
    StartAtZero(commands, &base, &firstInstance);
    // Uses the start values as StartAtZero left them, not the parameters. The first index stays as
    // given, since it moves the place in the index buffer and not the vertex number.
    vkCmdDrawIndexed(commands, indexCountPerInstance, instanceCount, startIndexLocation, base,
                     firstInstance);
    Recorded();
  });
}

void STDMETHODCALLTYPE D3D11DeviceContext::Draw(UINT vertexCount, UINT startVertexLocation) {
  const char* const call = "ID3D11DeviceContext::Draw";
  Enter(call, [&] {
    VkCommandBuffer commands = VK_NULL_HANDLE;
    if (vertexCount == 0 || !Prepare(call, false, &commands)) {
      return;
    }
    // Made signed because StartAtZero shares its parameter with the base vertex of indexed draws,
    // which may be negative. The cast back at the draw restores the same 32 bits if the value was
    // not moved.
    std::int32_t first = static_cast<std::int32_t>(startVertexLocation);
    std::uint32_t firstInstance = 0;
    StartAtZero(commands, &first, &firstInstance);
    vkCmdDraw(commands, vertexCount, 1, static_cast<std::uint32_t>(first), 0);
    Recorded();
  });
}

void STDMETHODCALLTYPE D3D11DeviceContext::DrawInstanced(UINT vertexCountPerInstance,
                                                         UINT instanceCount,
                                                         UINT startVertexLocation,
                                                         UINT startInstanceLocation) {
  const char* const call = "ID3D11DeviceContext::DrawInstanced";
  Enter(call, [&] {
    VkCommandBuffer commands = VK_NULL_HANDLE;
    if (vertexCountPerInstance == 0 || instanceCount == 0 || !Prepare(call, false, &commands)) {
      return;
    }
    std::int32_t first = static_cast<std::int32_t>(startVertexLocation);
    std::uint32_t firstInstance = startInstanceLocation;
    // Has to run between Prepare and the draw: it changes the offsets Prepare has just bound and
    // the start values the draw is about to use.
    StartAtZero(commands, &first, &firstInstance);
    vkCmdDraw(commands, vertexCountPerInstance, instanceCount, static_cast<std::uint32_t>(first),
              firstInstance);
    Recorded();
  });
}

[[gnu::hot]] void D3D11DeviceContext::StartAtZero(VkCommandBuffer commands, std::int32_t* first,
                                                  std::uint32_t* firstInstance) {
  // Direct3D counts the vertex and instance numbers a program reads from 0, while Vulkan's include
  // the draw's start. The start is therefore moved into the buffer offsets. With a first vertex of
  // 100 and a stride of 32, the buffer is bound 3200 bytes further on and the draw starts at 0:
  // the same data, but numbers from 0.
  const SpirvModule& program = state.vertexShader->Module();
  const bool vertices = *first != 0 && program.ReadsVertexIndex();
  const bool instances = *firstInstance != 0 && program.ReadsInstanceIndex();
  // A program that reads neither number cannot tell the difference, so the draw keeps its start
  // values and no buffer is bound again.
  if (!vertices && !instances) {
    return;
  }
  // Every buffer's new start is checked before any is bound.
  const GpuPipelineKey& built = key.Key();
  VkDeviceSize offsets[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT];
  for (UINT i = 0; i < built.bindingCount; ++i) {
    const VkVertexInputBindingDescription& binding = built.bindings[i];
    const UINT slot = binding.binding;
    // Begins with the offset already bound, so a slot that need not move is compared with itself
    // below and records nothing.
    offsets[i] = recorded.VertexOffset(slot);
    D3D11Buffer* buffer = state.vertexBuffers[slot].buffer.Get();
    const bool perInstance = binding.inputRate == VK_VERTEX_INPUT_RATE_INSTANCE;
    // A buffer that steps per instance moves by the first instance, one that steps per vertex by
    // the first vertex. With a first instance of 3 and a stride of 16, the first kind moves 48
    // bytes and the second not at all. A start that is not being moved counts as 0.
    const std::int64_t elements =
        perInstance ? (instances ? std::int64_t(*firstInstance) : 0) : (vertices ? *first : 0);
    // An empty slot reads zeros wherever it starts.
    if (elements == 0 || buffer == nullptr ||
        !(buffer->Desc().BindFlags & D3D11_BIND_VERTEX_BUFFER)) {
      continue;
    }
    const D3D11Buffer::Location at = buffer->Use();
    // Signed 64-bit arithmetic, because the base vertex may be negative: at offset 640 with a
    // stride of 64, a base of -10 gives 0, which is still valid if the buffer begins there.
    const std::int64_t moved = std::int64_t(at.offset + state.vertexBuffers[slot].offset) +
                               elements * std::int64_t(binding.stride);
    if (moved < std::int64_t(at.offset) ||
        moved >= std::int64_t(at.offset + buffer->Desc().ByteWidth)) {
      // The new offset would lie outside the buffer, where Vulkan allows no binding. As nothing
      // has been bound yet, leaving here keeps the offsets and the start values consistent with
      // each other, and the draw runs with its original start.
      return;
    }
    offsets[i] = static_cast<VkDeviceSize>(moved);
  }
  for (UINT i = 0; i < built.bindingCount; ++i) {
    const UINT slot = built.bindings[i].binding;
    const VkBuffer buffer = recorded.VertexBuffer(slot);
    // The record now holds the moved offset. The next draw's BindVertexBuffers compares with it
    // and so puts the plain offset back by itself.
    if (recorded.ChangesVertexBuffer(slot, buffer, offsets[i])) {
      vkCmdBindVertexBuffers(commands, slot, 1, &buffer, &offsets[i]);
    }
  }
  // Set to 0 only for the start that went into the offsets; zeroing the other would lose it.
  if (vertices) *first = 0;
  if (instances) *firstInstance = 0;
}

void D3D11DeviceContext::Recorded() {
  const UINT SubmitEvery = 1024;
  // The 1024th draw since the last submission submits, so the GPU gets work during a long frame
  // instead of all at its end. CloseRecording sets the count back to 0. Call this after the draw
  // command, as the command buffer must not be recorded into once it has been submitted.
  if (++pendingDraws >= SubmitEvery) {
    Flush();
  }
}

// ---- Clears -------------------------------------------------------------------

[[gnu::hot]] void STDMETHODCALLTYPE D3D11DeviceContext::ClearRenderTargetView(
    ID3D11RenderTargetView* target, const FLOAT colorRGBA[4]) {
  if (target == nullptr || colorRGBA == nullptr) {
    Refused("ID3D11DeviceContext::ClearRenderTargetView",
            target == nullptr ? "pRenderTargetView is null" : "ColorRGBA is null");
    return;
  }
  D3D11RenderTargetView* view = static_cast<D3D11RenderTargetView*>(target);
  VkClearValue value{};
  const FormatInfo& format = view->Texture().Format();
  for (int i = 0; i < 4; ++i) {
    // Integer formats take the clear colour as whole numbers: 7.0f has to be stored as the integer
    // 7, not as the bits of the float. The colour is a union, so just one of the two forms is
    // written.
    if (format.integer) {
      value.color.uint32[i] = static_cast<uint32_t>(colorRGBA[i]);
    } else {
      value.color.float32[i] = colorRGBA[i];
    }
  }
  // Nothing is recorded at this point. The clear waits in the scope, and PrepareImages, Recorder
  // and CloseRecording have it recorded before a later read, copy or submission, so the order the
  // application sees is kept.
  scope.DeferClear(*view->View(), VK_IMAGE_ASPECT_COLOR_BIT, value);
}

[[gnu::hot]] void STDMETHODCALLTYPE D3D11DeviceContext::ClearDepthStencilView(
    ID3D11DepthStencilView* target, UINT clearFlags, FLOAT depth, UINT8 stencil) {
  const char* const call = "ID3D11DeviceContext::ClearDepthStencilView";
  if (target == nullptr) {
    Refused(call, "pDepthStencilView is null");
    return;
  }
  D3D11DepthStencilView* view = static_cast<D3D11DepthStencilView*>(target);
  VkImageAspectFlags aspects = 0;
  if (clearFlags & D3D11_CLEAR_DEPTH) aspects |= VK_IMAGE_ASPECT_DEPTH_BIT;
  // A stencil clear of a view whose format has no stencil is dropped without a report.
  if ((clearFlags & D3D11_CLEAR_STENCIL) && view->HasStencil()) {
    aspects |= VK_IMAGE_ASPECT_STENCIL_BIT;
  }
  // Two cases end here. With neither flag set the call itself is wrong and is reported; with just
  // the stencil flag on a view without stencil there is nothing to do, and the call passes in
  // silence.
  if (aspects == 0) {
    if ((clearFlags & (D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL)) == 0) {
      Refused(call, "ClearFlags has neither D3D11_CLEAR_DEPTH nor D3D11_CLEAR_STENCIL");
    }
    return;
  }
  VkClearValue value{};
  // Brought into the range from 0 to 1, so a depth of 1.5 clears to 1; a value that is not a
  // number becomes 0.
  value.depthStencil = {std::min(1.0f, std::max(0.0f, depth)), stencil};
  scope.DeferClear(*view->View(), aspects, value);
}

// ---- Copies, maps and submissions ---------------------------------------------------

void STDMETHODCALLTYPE D3D11DeviceContext::CopySubresourceRegion(
    ID3D11Resource* destination, UINT destinationSubresource, UINT dstX, UINT dstY, UINT dstZ,
    ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* sourceBox) {
  const char* const call = "ID3D11DeviceContext::CopySubresourceRegion";
  ResourceContents::Region to, from;
  if (const char* rule = contents.CheckCopy(destination, destinationSubresource, dstX, dstY, dstZ,
                                            source, sourceSubresource, sourceBox, &to, &from)) {
    Refused(call, rule);
    return;
  }
  // An empty region is a valid call that copies nothing. Returning before Recorder keeps the open
  // rendering from being ended for it.
  if (from.width == 0) {
    return;
  }
  VkCommandBuffer commands = Recorder();
  if (commands == VK_NULL_HANDLE) {
    Refused(call, "recording failed (out of memory); nothing is copied");
    return;
  }
  // An exception must not leave a Direct3D call, so one thrown while recording is turned into the
  // same failure as a false result and reported once below.
  bool recorded = false;
  try {
    recorded = contents.RecordCopy(commands, to, from);
  } catch (...) {
    recorded = false;
  }
  if (!recorded) {
    Refused(call, OutOfMemory);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::ResolveSubresource(ID3D11Resource* destination,
                                                              UINT destinationSubresource,
                                                              ID3D11Resource* source,
                                                              UINT sourceSubresource,
                                                              DXGI_FORMAT format) {
  const char* const call = "ID3D11DeviceContext::ResolveSubresource";
  TextureResolve resolve;
  // Check also fills in the resolve when the call is valid, so there is nothing to record until it
  // has answered null.
  if (const char* rule = TextureResolve::Check(destination, destinationSubresource, source,
                                               sourceSubresource, format, &resolve)) {
    Refused(call, rule);
    return;
  }
  VkCommandBuffer commands = Recorder();
  if (commands == VK_NULL_HANDLE) {
    Refused(call, "recording failed (out of memory); nothing is resolved");
    return;
  }
  resolve.Record(device->Commands(), commands);
}

void STDMETHODCALLTYPE D3D11DeviceContext::UpdateSubresource(ID3D11Resource* destination,
                                                             UINT destinationSubresource,
                                                             const D3D11_BOX* destinationBox,
                                                             const void* sourceData,
                                                             UINT sourceRowPitch, UINT) {
  const char* const call = "ID3D11DeviceContext::UpdateSubresource";
  ResourceContents::Region region;
  if (const char* rule = contents.CheckUpdate(destination, destinationSubresource, destinationBox,
                                              sourceData, &region)) {
    Refused(call, rule);
    return;
  }
  // An empty box writes nothing, and returns before the rendering is ended by Recorder.
  if (region.width == 0) {
    return;
  }
  VkCommandBuffer commands = Recorder();
  // A missing recording, an exception and a false result all leave this false, and so share the
  // one report below.
  bool recorded = false;
  if (commands != VK_NULL_HANDLE) {
    try {
      recorded = contents.RecordUpdate(commands, region, sourceData, sourceRowPitch);
    } catch (...) {
      recorded = false;
    }
  }
  if (!recorded) {
    Refused(call, "out of memory; nothing is written");
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::GenerateMips(ID3D11ShaderResourceView* given) {
  const char* const call = "ID3D11DeviceContext::GenerateMips";
  D3D11ShaderResourceView* view = nullptr;
  // Checked before anything is recorded, so a refused call does not end the open rendering. On
  // success the check also hands back the view as the type used here.
  if (const char* rule = contents.CheckGenerateMips(given, &view)) {
    Refused(call, rule);
    return;
  }
  Enter(call, [&] {
    VkCommandBuffer commands = Recorder();
    if (commands == VK_NULL_HANDLE) {
      Refused(call, "recording failed (out of memory); no mips are generated");
      return;
    }
    contents.RecordGenerateMips(commands, *view);
  });
}

void STDMETHODCALLTYPE D3D11DeviceContext::CopyResource(ID3D11Resource* destination,
                                                        ID3D11Resource* source) {
  const char* const call = "ID3D11DeviceContext::CopyResource";
  Enter(call, [&] { Copy(call, destination, source); });
}

void D3D11DeviceContext::Copy(const char* call, ID3D11Resource* destination,
                              ID3D11Resource* source) {
  if (destination == nullptr || source == nullptr || destination == source) {
    // Two null pointers are equal as well, so the source is tested too, and that case is reported
    // as null and not as one resource.
    Refused(call, destination == source && source != nullptr
                      ? "the source and the destination are one resource"
                      : "a resource is null");
    return;
  }
  // Each cast gives null for a resource of the other kind. Both sides have to be of one kind for
  // either branch below to be taken.
  D3D11Buffer* sourceBuffer = AsBuffer(source);
  D3D11Buffer* destinationBuffer = AsBuffer(destination);
  D3D11Texture2D* sourceTexture = AsTexture2D(source);
  D3D11Texture2D* destinationTexture = AsTexture2D(destination);
  const bool buffers = sourceBuffer != nullptr && destinationBuffer != nullptr;
  const char* rule = nullptr;
  // Keeps its starting value if the resources are of different types; that case already has a rule
  // by the time the usage is looked at.
  D3D11_USAGE usage = D3D11_USAGE_DEFAULT;
  if (buffers) {
    usage = destinationBuffer->Desc().Usage;
    if (destinationBuffer->Desc().ByteWidth != sourceBuffer->Desc().ByteWidth) {
      rule = "the buffers differ in size";
    }
  } else if (sourceTexture != nullptr && destinationTexture != nullptr) {
    const D3D11_TEXTURE2D_DESC& from = sourceTexture->Desc();
    const D3D11_TEXTURE2D_DESC& to = destinationTexture->Desc();
    usage = to.Usage;
    // The whole resource is copied, so all dimensions have to agree. The formats need not be
    // equal, just of one family.
    if (from.Width != to.Width || from.Height != to.Height || from.MipLevels != to.MipLevels ||
        from.ArraySize != to.ArraySize || from.SampleDesc.Count != to.SampleDesc.Count ||
        !SameFamily(sourceTexture->NamedFormat(), destinationTexture->NamedFormat())) {
      rule = "the textures differ in size, mip levels, array size, sample count or format";
    }
  } else {
    rule = "the resources are not of one type";
  }
  // The first rule found is the one reported, so a difference in size is not hidden by the usage.
  // Only default and staging resources may be written by a copy.
  if (rule == nullptr && usage != D3D11_USAGE_DEFAULT && usage != D3D11_USAGE_STAGING) {
    rule = "the destination is immutable or dynamic";
  }
  if (rule != nullptr) {
    Refused(call, rule);
    return;
  }
  VkCommandBuffer commands = Recorder();
  if (commands == VK_NULL_HANDLE) {
    Refused(call, "recording failed (out of memory); nothing is copied");
    return;
  }
  if (buffers) {
    const D3D11Buffer::Location from = sourceBuffer->Use();
    const D3D11Buffer::Location into = destinationBuffer->Use();
    // One size serves for both sides, as the check above refused buffers of different ByteWidth.
    // Each side has its own offset in its Vulkan buffer.
    VkBufferCopy region{from.offset, into.offset, destinationBuffer->Desc().ByteWidth};
    vkCmdCopyBuffer(commands, from.buffer, into.buffer, 1, &region);
    // Commands recorded later may read the destination, and Vulkan does not make them wait for the
    // copy by itself, so the order is recorded right behind it.
    GpuCommands::WritesBeforeWhatFollows(commands);
    return;
  }
  sourceTexture->CopyTo(*destinationTexture, commands);
}

[[gnu::hot]] HRESULT STDMETHODCALLTYPE D3D11DeviceContext::Map(ID3D11Resource* resource,
                                                               UINT subresource, D3D11_MAP mapType,
                                                               UINT mapFlags,
                                                               D3D11_MAPPED_SUBRESOURCE* mapped) {
  const char* const call = "ID3D11DeviceContext::Map";
  // Tells an exception from an ordinary failure. MapResource reports the rules it finds itself; if
  // it is left by an exception this stays false, and the report is made here instead, so no
  // failure is reported twice.
  bool ended = false;
  const HRESULT hr = Guarded(E_OUTOFMEMORY, [&] {
    const HRESULT mappedHr = MapResource(call, resource, subresource, mapType, mapFlags, mapped);
    ended = true;
    return mappedHr;
  });
  if (!ended) {
    Refused(call, "the resource could not be mapped (out of memory or a failed wait)");
  }
  // A caller that ignores the result finds a null pointer and zero pitches, not old values.
  if (FAILED(hr) && mapped != nullptr) {
    *mapped = D3D11_MAPPED_SUBRESOURCE{};
  }
  return hr;
}

[[gnu::hot]] HRESULT D3D11DeviceContext::MapResource(const char* call, ID3D11Resource* resource,
                                                     UINT subresource, D3D11_MAP mapType,
                                                     UINT mapFlags,
                                                     D3D11_MAPPED_SUBRESOURCE* mapped) {
  // A failure from here skips the checks and the mapping, and is returned as it is, with no rule
  // reported.
  HRESULT hr = FaultPoints::Check(call);
  const char* rule = nullptr;
  if (SUCCEEDED(hr)) {
    if (resource == nullptr || mapped == nullptr) {
      rule = resource == nullptr ? "pResource is null" : "pMappedResource is null";
    } else if ((mapFlags & ~UINT(D3D11_MAP_FLAG_DO_NOT_WAIT)) != 0) {
      rule = "MapFlags has flags other than D3D11_MAP_FLAG_DO_NOT_WAIT";
    }
  }
  if (SUCCEEDED(hr) && rule == nullptr) {
    if (D3D11Buffer* buffer = AsBuffer(resource)) {
      if (subresource != 0) {
        rule = "a buffer has only subresource 0";
      } else {
        // A staging buffer is read or written by copies: let them finish.
        if (buffer->Staging()) {
          // Finish also submits the open recording, so copies recorded a moment ago are completed
          // as well. Other buffers go straight to Map without this wait.
          Finish();
        }
        hr = buffer->Map(mapType, mapped);
      }
    } else if (D3D11Texture2D* texture = AsTexture2D(resource)) {
      if (texture->Staging()) {
        // Waits for the same reason as for a staging buffer: the copies recorded so far have to
        // reach the memory before the CPU looks at it.
        Finish();
      }
      hr = texture->Map(subresource, mapType, mapped);
    } else {
      rule = "the resource is neither a buffer nor a 2-D texture";
    }
    // The resource's Map returns just a code, so the text is chosen by it: an invalid argument
    // means a map type or subresource that does not fit, other failures mean memory or waiting.
    if (hr == E_INVALIDARG && rule == nullptr) {
      rule = "the resource's usage and CPU access do not allow this map type or subresource";
    } else if (FAILED(hr) && rule == nullptr) {
      rule = "the resource could not be mapped (out of memory or a failed wait)";
    }
  }
  // A rule found before the mapping leaves hr at success and needs a code. Subresource 1 of a
  // buffer, for example, becomes E_INVALIDARG here, while a failure from Map keeps its own code.
  if (rule != nullptr && SUCCEEDED(hr)) {
    hr = E_INVALIDARG;
  }
  if (rule != nullptr) {
    Refused(call, rule);
  }
  return hr;
}

[[gnu::hot]] void STDMETHODCALLTYPE D3D11DeviceContext::Unmap(ID3D11Resource* resource, UINT) {
  // Mapped memory is coherent and written in place: only a dynamic texture
  // has a copy to record, from the memory its map handed out.
  D3D11Texture2D* texture = resource != nullptr ? AsTexture2D(resource) : nullptr;
  // Other resources need nothing at this point, so an Unmap of a buffer neither ends the rendering
  // nor opens a recording.
  if (texture != nullptr && texture->Dynamic()) {
    UnmapTexture(*texture);
  }
}

void D3D11DeviceContext::UnmapTexture(D3D11Texture2D& texture) {
  VkCommandBuffer commands = Recorder();
  try {
    // The null test comes first, so RecordUnmap is called only with a command buffer. Which of the
    // two failed is then told from the handle.
    if (commands == VK_NULL_HANDLE || !texture.RecordUnmap(commands)) {
      Refused("ID3D11DeviceContext::Unmap",
              commands == VK_NULL_HANDLE ? "recording failed (out of memory); nothing is copied"
                                         : "the texture is not mapped");
    }
  } catch (...) {
    Refused("ID3D11DeviceContext::Unmap", OutOfMemory);
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::Flush() {
  // Passes no synchronisation and drops the result, as Flush returns nothing. Submit hands over
  // the work without waiting for it, which is why ReadQuery still polls afterwards.
  Enter("ID3D11DeviceContext::Flush", [&] { Submit(nullptr); });
}

[[gnu::hot]] VkCommandBuffer D3D11DeviceContext::Recorder() {
  // Gives the command buffer for work that may not stand inside rendering, such as copies. The
  // order is fixed: rendering ends, then the pending clears are recorded, so that a copy from a
  // target just cleared reads the cleared contents. The result is null when no recording could be
  // opened, and callers must test for it.
  scope.End();
  VkCommandBuffer commands = RenderingScope::Recording(*device);
  scope.RecordClears(commands);
  // Whoever asked may bind what it likes in the recording.
  recorded.Forget();
  return commands;
}

[[gnu::hot]] void D3D11DeviceContext::CloseRecording() {
  // Runs before each submission and wait made through Submit and Finish. Rendering has to end
  // first, since a command buffer cannot be closed inside it and the queries are to be suspended
  // outside it.
  scope.End();
  GpuCommands& commands = device->Commands();
  // Null is passed when nothing is being recorded, so that a recording is not begun just to
  // suspend queries in it.
  occlusion.Suspend(commands.Recording() ? commands.Current() : VK_NULL_HANDLE);
  // A clear that no draw followed would otherwise miss this submission. This is the one case where
  // a recording may be begun here: a Flush with nothing pending begins none.
  if (scope.ClearsPending()) {
    scope.RecordClears(RenderingScope::Recording(*device));
  }
  pendingDraws = 0;
}

[[gnu::hot]] VkResult D3D11DeviceContext::Submit(const GpuSubmitSync* sync) {
  // Deferred clears and running queries are not yet complete in the command buffer, so submitting
  // without this step would leave them out.
  CloseRecording();
  return device->Commands().Submit(sync);
}

[[gnu::hot]] VkResult D3D11DeviceContext::Finish() {
  // Used in place of Submit where the CPU must not go on before the GPU is done, as in the mapping
  // of staging resources and the destructor.
  CloseRecording();
  return device->Commands().Finish();
}

// ---- Queries -----------------------------------------------------------------

VkCommandBuffer D3D11DeviceContext::QueryRecorder() {
  // The occlusion queries may need the open recording submitted before they can go on. In that
  // case Flush ends it and Recorder begins the next, so callers must ask for the recording's
  // serial after this call and not before.
  if (occlusion.MustSubmitFirst(device->Commands().RecordingSerial())) {
    Flush();
  }
  return Recorder();
}

void STDMETHODCALLTYPE D3D11DeviceContext::Begin(ID3D11Asynchronous* async) {
  const char* const call = "ID3D11DeviceContext::Begin";
  if (async == nullptr) {
    Refused(call, "pAsync is null");
    return;
  }
  D3D11Query* query = static_cast<D3D11Query*>(async);
  // A query without a Begin is refused before the cast object is changed, and its state stays as
  // it was.
  if (!query->HasBegin()) {
    Refused(call, "event and timestamp queries have no Begin; only End issues them", query);
    return;
  }
  Enter(call, [&] {
    // Just the queries that count samples need a command on the GPU to begin. The others with a
    // Begin are only marked as started.
    if (query->Counts()) {
      VkCommandBuffer commands = QueryRecorder();
      if (commands == VK_NULL_HANDLE ||
          !occlusion.Begin(*query, commands, device->Commands().RecordingSerial())) {
        Refused(call, "recording failed (out of memory); the query is not begun", query);
        return;
      }
    }
    // Reached only if the GPU side was begun, so a failed Begin leaves the query unstarted and a
    // later End does not close something that was never opened.
    query->Started();
  });
}

void STDMETHODCALLTYPE D3D11DeviceContext::End(ID3D11Asynchronous* async) {
  const char* const call = "ID3D11DeviceContext::End";
  if (async == nullptr) {
    Refused(call, "pAsync is null");
    return;
  }
  D3D11Query* query = static_cast<D3D11Query*>(async);
  // Applies just to queries that have a Begin; event and timestamp queries are issued by End alone
  // and pass.
  if (query->HasBegin() && !query->Running()) {
    Refused(call, "the query was not begun", query);
    return;
  }
  // Counting and stamping queries have commands to record, so they leave rendering through
  // QueryRecorder. An event only needs a recording to wait for and takes the open one, without
  // breaking the rendering in two.
  Enter(call, [&] {
    // The result waits for the open recording, begun here if there is none.
    VkCommandBuffer commands =
        query->Counts() || query->Stamps() ? QueryRecorder() : RenderingScope::Recording(*device);
    if (commands == VK_NULL_HANDLE) {
      Refused(call, "recording failed (out of memory); the query is not ended", query);
      return;
    }
    // Read after the command buffer was obtained, since QueryRecorder may have submitted one
    // recording and begun another. ReadQuery waits for the serial given to the query here.
    const std::uint64_t serial = device->Commands().RecordingSerial();
    if (query->Counts()) {
      occlusion.End(*query, commands, serial);
    }
    query->Ended(commands, serial);
  });
}

HRESULT STDMETHODCALLTYPE D3D11DeviceContext::GetData(ID3D11Asynchronous* async, void* data,
                                                      UINT dataSize, UINT getDataFlags) {
  const char* const call = "ID3D11DeviceContext::GetData";
  const char* rule = nullptr;
  // The code for the first two rules below; only a query that was not ended replaces it. Casting a
  // null pointer is harmless, and the query is not used before async has been tested.
  HRESULT hr = E_INVALIDARG;
  D3D11Query* query = static_cast<D3D11Query*>(async);
  if (async == nullptr) {
    rule = "pAsync is null";
  } else if (data != nullptr && dataSize != query->GetDataSize()) {
    rule = "DataSize is not the query's GetDataSize";
  } else if (!query->Issued()) {
    rule = "the query has not been ended since it was made or begun";
    hr = DXGI_ERROR_INVALID_CALL;
  }
  if (rule != nullptr) {
    Refused(call, rule, query);
    return hr;
  }
  return Guarded(E_OUTOFMEMORY, [&] { return ReadQuery(*query, data, getDataFlags); });
}

HRESULT D3D11DeviceContext::ReadQuery(D3D11Query& query, void* data, UINT getDataFlags) {
  // Flags other than D3D11_ASYNC_GETDATA_DONOTFLUSH mean nothing, as in
  // Wine's Direct3D.
  GpuCommands& commands = device->Commands();
  // Serials number the recordings, and a result is ready once the GPU has completed its recording.
  // If the query waits for 12 and 11 is the last completed, either 12 is still open and must be
  // submitted first, or it is on its way and polling is enough.
  if (commands.CompletedSerial() < query.ReadySerial()) {
    if (commands.Recording() && commands.RecordingSerial() == query.ReadySerial()) {
      if (getDataFlags & D3D11_ASYNC_GETDATA_DONOTFLUSH) {
        // The caller forbids a submission, and the recording is still open, so the result cannot
        // be ready yet.
        return S_FALSE;
      }
      // Without this, an application that loops on GetData would wait for a recording that nobody
      // submits.
      Flush();
    }
    // The completed serial may be out of date, so it is refreshed once and compared again. The
    // method does not block: it answers S_FALSE and the application asks again.
    commands.Poll();
    if (commands.CompletedSerial() < query.ReadySerial()) {
      return S_FALSE;
    }
  }
  // Null data is a valid question that asks just whether the result is ready.
  if (data == nullptr) {
    return S_OK;
  }
  std::uint64_t samples = 0;
  // Only counting queries take their result from the occlusion counts; for the others samples
  // stays 0 when it is passed to Read.
  if (query.Counts() && !occlusion.Read(query, &samples)) {
    return S_FALSE;
  }
  return query.Read(data, samples) ? S_OK : S_FALSE;
}

void STDMETHODCALLTYPE D3D11DeviceContext::SetPredication(ID3D11Predicate* predicate, BOOL) {
  // Null turns predication off, which is already how draws run here, so it passes without a
  // report.
  if (predicate != nullptr) {
    Refused("ID3D11DeviceContext::SetPredication",
            "predicated rendering is not done here; draws are not skipped");
  }
}

void STDMETHODCALLTYPE D3D11DeviceContext::GetPredication(ID3D11Predicate** predicate,
                                                          BOOL* predicateValue) {
  // SetPredication stores nothing, so the answer is the state of a context without a predicate.
  // Either pointer may be null.
  if (predicate != nullptr) *predicate = nullptr;
  if (predicateValue != nullptr) *predicateValue = FALSE;
}
