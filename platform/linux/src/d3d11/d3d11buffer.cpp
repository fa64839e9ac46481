/*
 * Creates buffers and gives the CPU and the GPU access to their bytes. A dynamic buffer lives in
 * an allocation from the device's upload ring, which a discarding Map may swap for a fresh one;
 * the others own a GpuBuffer, filled at creation through its mapping or by the uploader. Handle,
 * Offset and Use hide that difference from whoever binds the buffer. Use also notes the serial of
 * the current recording, and Map compares it with the completed serial to decide whether a dynamic
 * buffer's memory can be written again, so work that reads the buffer has to go through Use.
 */
#include "d3d11buffer.h"

#include <cstring>

#include "common/comref.h"
#include "common/debugreport.h"
#include "common/faultpoints.h"
#include "common/platformnew.h"
#include "vulkan/gpubuffer.h"
#include "vulkan/gpucommands.h"
#include "d3d11uploader.h"
#include "deviceservices.h"
#include "resourceusage.h"

namespace {

// E_INVALIDARG (or E_NOTIMPL) with the rule desc breaks in *rule.
HRESULT Validate(const D3D11_BUFFER_DESC& desc, const D3D11_SUBRESOURCE_DATA* initialData,
                 const char** rule) {
  // Invalid descriptions are sorted out before merely unsupported ones, so a description that is
  // both gets E_INVALIDARG.
  if (desc.ByteWidth == 0) {
    return DebugReport::Broken(rule, E_INVALIDARG, "ByteWidth is 0");
  }
  if (initialData != nullptr && initialData->pSysMem == nullptr) {
    return DebugReport::Broken(rule, E_INVALIDARG, "pInitialData has a null pSysMem");
  }
  const UINT known = D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_INDEX_BUFFER |
                     D3D11_BIND_CONSTANT_BUFFER | D3D11_BIND_SHADER_RESOURCE |
                     D3D11_BIND_STREAM_OUTPUT | D3D11_BIND_RENDER_TARGET |
                     D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_UNORDERED_ACCESS;
  // Depth-stencil is a real bind flag, hence in known, but no buffer can be bound that way.
  if ((desc.BindFlags & ~known) != 0 || (desc.BindFlags & D3D11_BIND_DEPTH_STENCIL)) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "BindFlags has a flag that does not bind a buffer");
  }
  if (const char* usage = BrokenUsageRule(desc.Usage, desc.CPUAccessFlags, desc.BindFlags,
                                          initialData != nullptr)) {
    return DebugReport::Broken(rule, E_INVALIDARG, usage);
  }
  if (desc.BindFlags & D3D11_BIND_CONSTANT_BUFFER) {
    // A constant buffer is bound as nothing else, in whole 16-byte registers.
    if (desc.BindFlags != D3D11_BIND_CONSTANT_BUFFER) {
      return DebugReport::Broken(rule, E_INVALIDARG,
                                 "D3D11_BIND_CONSTANT_BUFFER is combined with other BindFlags");
    }
    // The limit is 4096 registers of 16 bytes: 16 and 65536 pass, 20 and 65552 do not.
    if (desc.ByteWidth % 16 != 0 || desc.ByteWidth > D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT * 16) {
      return DebugReport::Broken(rule, E_INVALIDARG,
                                 "a constant buffer's ByteWidth is not a multiple of 16 up to "
                                 "65536");
    }
  }
  // Tested ahead of the unsupported bindings below, so a dynamic buffer with unordered access is
  // E_INVALIDARG, while a default one is E_NOTIMPL.
  if (desc.Usage == D3D11_USAGE_DYNAMIC &&
      (desc.BindFlags &
       (D3D11_BIND_STREAM_OUTPUT | D3D11_BIND_UNORDERED_ACCESS | D3D11_BIND_RENDER_TARGET))) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "a dynamic buffer binds as stream output, unordered access or "
                               "render target");
  }
  // Valid in Direct3D but beyond what this platform does.
  if (desc.MiscFlags != 0 ||
      (desc.BindFlags &
       (D3D11_BIND_STREAM_OUTPUT | D3D11_BIND_RENDER_TARGET | D3D11_BIND_UNORDERED_ACCESS))) {
    return DebugReport::Broken(rule, E_NOTIMPL,
                               "MiscFlags, or binding as stream output, render target or "
                               "unordered access, is not done here");
  }
  return S_OK;
}

}  // namespace

HRESULT D3D11Buffer::Create(DeviceServices* device, const D3D11_BUFFER_DESC& desc,
                            const D3D11_SUBRESOURCE_DATA* initialData, D3D11Buffer** result) {
  const char* rule = nullptr;
  HRESULT hr = Validate(desc, initialData, &rule);
  if (FAILED(hr)) {
    DebugReport::Refused(device->Debug(), "ID3D11Device::CreateBuffer", rule);
  }
  // A null result asks only for the check, and S_FALSE says that the description is valid. On
  // failure *result is left untouched.
  if (FAILED(hr) || result == nullptr) {
    return FAILED(hr) ? hr : S_FALSE;
  }
  // Holds the new object's reference, so that the failure returns below free it; Detach passes
  // that reference to the caller.
  ComRef<D3D11Buffer> buffer(new (OrNull) D3D11Buffer(device));
  if (!buffer) {
    return E_OUTOFMEMORY;
  }
  buffer->desc = desc;
  const void* data = initialData != nullptr ? initialData->pSysMem : nullptr;
  VkResult made = VK_SUCCESS;
  // Both kinds start zeroed when there is no initial data, rather than with whatever the memory
  // held.
  if (buffer->Dynamic()) {
    made = device->Ring().Allocate(desc.ByteWidth, &buffer->current);
    if (made == VK_SUCCESS) {
      if (data != nullptr) {
        std::memcpy(buffer->current.data, data, desc.ByteWidth);
      } else {
        std::memset(buffer->current.data, 0, desc.ByteWidth);
      }
    }
  } else {
    // Direct3D needs no bind flag for copies, so both transfer bits are set regardless; a buffer
    // with BindFlags 0 gets just these two.
    VkBufferUsageFlags usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    if (desc.BindFlags & D3D11_BIND_VERTEX_BUFFER) usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    if (desc.BindFlags & D3D11_BIND_INDEX_BUFFER) usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    if (desc.BindFlags & D3D11_BIND_CONSTANT_BUFFER) usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    made = GpuBuffer::Create(device->Gpu(), desc.ByteWidth, usage, buffer->Staging(),
                             &buffer->storage);
    if (made == VK_SUCCESS) {
      if (buffer->storage->Mapped() != nullptr) {
        // Nothing on the GPU can use a buffer that is only now being made.
        if (data != nullptr) {
          std::memcpy(buffer->storage->Mapped(), data, desc.ByteWidth);
        } else {
          std::memset(buffer->storage->Mapped(), 0, desc.ByteWidth);
        }
      } else {
        // Memory the CPU cannot write is filled by a GPU copy. data may be null here as well.
        made = device->Uploader().UploadBuffer(buffer->storage, data, desc.ByteWidth);
      }
    }
  }
  // Catches a failure from whichever branch ran.
  if (made != VK_SUCCESS) {
    return FromVulkan(made);
  }
  *result = buffer.Detach();
  return S_OK;
}

// The storage is handed over instead of destroyed here, because a recording that uses it may not
// have finished on the GPU.
D3D11Buffer::~D3D11Buffer() {
  Owner()->Commands().Release(std::move(storage));
}

HRESULT STDMETHODCALLTYPE D3D11Buffer::QueryInterface(REFIID riid, void** object) {
  return QueryThis<ID3D11DeviceChild, ID3D11Resource>(riid, object);
}

[[gnu::hot]] void STDMETHODCALLTYPE D3D11Buffer::GetType(D3D11_RESOURCE_DIMENSION* dimension) {
  if (dimension != nullptr) {
    *dimension = D3D11_RESOURCE_DIMENSION_BUFFER;
  }
}

void STDMETHODCALLTYPE D3D11Buffer::GetDesc(D3D11_BUFFER_DESC* result) {
  if (result != nullptr) {
    *result = desc;
  }
}

// Goes with Offset. For a dynamic buffer both can change at a discarding Map, so neither may be
// kept across one. Neither marks the buffer as used; Use does.
VkBuffer D3D11Buffer::Handle() const {
  return Dynamic() ? current.buffer : storage->Handle();
}

VkDeviceSize D3D11Buffer::Offset() const {
  return Dynamic() ? current.offset : 0;
}

// Call it while recording the commands that read the buffer: the serial stored is that of the
// recording open now.
[[gnu::hot]] D3D11Buffer::Location D3D11Buffer::Use() {
  GpuCommands& commands = Owner()->Commands();
  if (Dynamic()) {
    currentReadIn = commands.RecordingSerial();
    Owner()->Ring().MarkUsed(current);
    return {current.buffer, current.offset};
  }
  storage->lastUse = commands.RecordingSerial();
  return {storage->Handle(), 0};
}

// Expects a non-null mapped, and fills it only on success.
[[gnu::hot]] HRESULT D3D11Buffer::Map(D3D11_MAP type, D3D11_MAPPED_SUBRESOURCE* mapped) {
  if (Dynamic()) {
    if (type == D3D11_MAP_WRITE_DISCARD) {
      // Fresh memory while the GPU may still read the old contents; once it
      // has run every recording that did, the same memory, which stays in
      // the caches.
      if (currentReadIn > Owner()->Commands().CompletedSerial()) {
        GpuUploadRing::Allocation fresh;
        // Allocated into a local, so that a failure leaves the buffer with its current memory and
        // contents.
        VkResult made = Owner()->Ring().Allocate(desc.ByteWidth, &fresh);
        if (made != VK_SUCCESS) {
          return FromVulkan(made);
        }
        current = std::move(fresh);
      }
    } else if (type != D3D11_MAP_WRITE_NO_OVERWRITE) {
      return E_INVALIDARG;
    }
    // A no-overwrite map gets here with the memory unchanged, even if the GPU is reading it: the
    // program promises to leave alone the parts in use.
    mapped->pData = current.data;
  } else if (Staging()) {
    const bool reads = type == D3D11_MAP_READ || type == D3D11_MAP_READ_WRITE;
    const bool writes = type == D3D11_MAP_WRITE || type == D3D11_MAP_READ_WRITE;
    // The discard and no-overwrite types count as neither read nor write and are refused.
    // READ_WRITE needs both CPU access flags. There is no wait for the GPU here.
    if ((!reads && !writes) || (reads && !(desc.CPUAccessFlags & D3D11_CPU_ACCESS_READ)) ||
        (writes && !(desc.CPUAccessFlags & D3D11_CPU_ACCESS_WRITE))) {
      return E_INVALIDARG;
    }
    mapped->pData = storage->Mapped();
  } else {
    return E_INVALIDARG;
  }
  // A buffer is a single row, so both pitches are its whole size.
  mapped->RowPitch = desc.ByteWidth;
  mapped->DepthPitch = desc.ByteWidth;
  return S_OK;
}
