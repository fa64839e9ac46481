/*
 * Carries a query from its checked description to its result. Creation allocates a one-slot Vulkan
 * pool for timestamps alone, Ended records the timestamp and notes the serial of the recording
 * that makes the result ready, and Read turns the outcome into the bytes Direct3D defines for that
 * kind. Read relies on its caller having waited for that serial. Occlusion results are counted
 * elsewhere and passed in as samples, so those kinds need no Vulkan object here.
 */
#include "d3d11query.h"

#include <cmath>
#include <cstring>

#include "common/debugreport.h"
#include "common/platformnew.h"
#include "vulkan/gpucommands.h"
#include "vulkan/gpudevice.h"
#include "vulkan/gpuquerypool.h"
#include "deviceservices.h"

namespace {

bool IsPredicate(D3D11_QUERY query) {
  switch (query) {
    case D3D11_QUERY_OCCLUSION_PREDICATE:
    case D3D11_QUERY_SO_OVERFLOW_PREDICATE:
    case D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM0:
    case D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM1:
    case D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM2:
    case D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM3:
      return true;
    default:
      return false;
  }
}

// Both kinds take a sample count; they differ in Read, which hands out the number for one and a
// BOOL for the other.
bool Counting(D3D11_QUERY query) {
  return query == D3D11_QUERY_OCCLUSION || query == D3D11_QUERY_OCCLUSION_PREDICATE;
}

}  // namespace

HRESULT D3D11Query::Validate(DeviceServices* device, const char* call, const D3D11_QUERY_DESC& desc,
                             bool predicate) {
  const char* rule = nullptr;
  HRESULT hr = E_INVALIDARG;
  // Read as a number: a value outside the enumeration is not a D3D11_QUERY.
  UINT kind = 0;
  std::memcpy(&kind, &desc.Query, sizeof(kind));
  // The copy is unsigned, so a negative value shows up as a very large one and is caught by this
  // single upper bound.
  if (kind > D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM3) {
    rule = "Query is not a D3D11_QUERY";
  } else if ((desc.MiscFlags & ~UINT(D3D11_QUERY_MISC_PREDICATEHINT)) != 0) {
    rule = "MiscFlags has flags other than D3D11_QUERY_MISC_PREDICATEHINT";
  } else if (predicate && !IsPredicate(desc.Query)) {
    // Tested before the E_NOTIMPL rule, so CreatePredicate with an event query gets E_INVALIDARG,
    // while a stream-output predicate passes here and ends in E_NOTIMPL.
    rule = "Query is not a predicate";
  } else if (desc.Query == D3D11_QUERY_PIPELINE_STATISTICS ||
             desc.Query > D3D11_QUERY_OCCLUSION_PREDICATE) {
    // The enumeration puts pipeline statistics at 4 and the occlusion predicate at 5; from 6 up it
    // holds stream-output kinds alone.
    rule = "pipeline-statistics and stream-output queries are not done here";
    hr = E_NOTIMPL;
  } else {
    return S_OK;
  }
  DebugReport::Refused(device->Debug(), call, rule);
  return hr;
}

HRESULT D3D11Query::Create(DeviceServices* device, const D3D11_QUERY_DESC& desc,
                           D3D11Query** result) {
  // Made before its pool, so that a pool that fails takes it back.
  D3D11Query* made = new (OrNull) D3D11Query(device, desc);
  if (made == nullptr) return E_OUTOFMEMORY;
  if (made->Stamps()) {
    const VkResult created =
        GpuQueryPool::Create(device->Gpu(), VK_QUERY_TYPE_TIMESTAMP, 1, &made->pool);
    if (created != VK_SUCCESS) {
      // Drops the one reference there is, which destroys the query; its pool is still null, so the
      // destructor has nothing to hand over.
      made->Release();
      return created == VK_ERROR_OUT_OF_HOST_MEMORY ? E_OUTOFMEMORY : E_FAIL;
    }
  }
  *result = made;
  return S_OK;
}

D3D11Query::D3D11Query(DeviceServices* device, const D3D11_QUERY_DESC& desc)
    : DeviceChild(device), desc(desc), counting(Counting(desc.Query)) {}

D3D11Query::~D3D11Query() {
  // Null for kinds other than timestamps, and for a timestamp whose pool could not be made. The
  // pool goes to the command recorder because a recording may still write to it.
  if (pool != nullptr) {
    Owner()->Commands().Release(std::move(pool));
  }
}

HRESULT STDMETHODCALLTYPE D3D11Query::QueryInterface(REFIID riid, void** object) {
  // The class derives from ID3D11Predicate whatever its kind, so the interface has to be withheld
  // by hand from queries that are not predicates.
  if (IsPredicate(desc.Query)) {
    return QueryThis<ID3D11DeviceChild, ID3D11Asynchronous, ID3D11Query>(riid, object);
  }
  // Not a predicate: the interfaces up to ID3D11Query only.
  if (object != nullptr && riid == __uuidof(ID3D11Predicate)) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  if (object != nullptr && riid == __uuidof(ID3D11Query)) {
    AddRef();
    *object = static_cast<ID3D11Query*>(this);
    return S_OK;
  }
  return QueryThis<ID3D11DeviceChild, ID3D11Asynchronous>(riid, object);
}

// These sizes must agree with what Read copies: 8 bytes for a count or a timestamp, a BOOL for
// events and occlusion predicates.
UINT STDMETHODCALLTYPE D3D11Query::GetDataSize() {
  switch (desc.Query) {
    case D3D11_QUERY_OCCLUSION:
    case D3D11_QUERY_TIMESTAMP:
      return sizeof(UINT64);
    case D3D11_QUERY_TIMESTAMP_DISJOINT:
      return sizeof(D3D11_QUERY_DATA_TIMESTAMP_DISJOINT);
    default:
      return sizeof(BOOL);
  }
}

void STDMETHODCALLTYPE D3D11Query::GetDesc(D3D11_QUERY_DESC* result) {
  if (result != nullptr) *result = desc;
}

bool D3D11Query::HasBegin() const {
  return desc.Query != D3D11_QUERY_EVENT && desc.Query != D3D11_QUERY_TIMESTAMP;
}

void D3D11Query::Ended(VkCommandBuffer commands, std::uint64_t serial) {
  if (Stamps()) {
    // Vulkan requires a slot to be reset before it is written again, and allows the reset only
    // outside a render pass. Each issue therefore overwrites the previous timestamp.
    vkCmdResetQueryPool(commands, pool->Handle(), 0, 1);
    // Bottom of pipe: the time is taken once the commands recorded before it have finished.
    vkCmdWriteTimestamp(commands, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, pool->Handle(), 0);
    pool->lastUse = serial;
  }
  readySerial = serial;
  state = State::Issued;
}

// The caller provides at least GetDataSize bytes. Results are copied with memcpy, so data needs no
// particular alignment.
bool D3D11Query::Read(void* data, std::uint64_t samples) {
  switch (desc.Query) {
    case D3D11_QUERY_OCCLUSION:
    case D3D11_QUERY_OCCLUSION_PREDICATE: {
      if (desc.Query == D3D11_QUERY_OCCLUSION) {
        std::memcpy(data, &samples, sizeof(samples));
      } else {
        const BOOL any = samples != 0 ? TRUE : FALSE;
        std::memcpy(data, &any, sizeof(any));
      }
      return true;
    }
    case D3D11_QUERY_TIMESTAMP: {
      std::uint64_t ticks = 0;
      if (!pool->Read(0, 1, false, &ticks)) return false;
      std::memcpy(data, &ticks, sizeof(ticks));
      return true;
    }
    case D3D11_QUERY_TIMESTAMP_DISJOINT: {
      // Vulkan's ticks run at one rate for the device's life: never disjoint.
      const double period = Owner()->Gpu().Properties().limits.timestampPeriod;
      D3D11_QUERY_DATA_TIMESTAMP_DISJOINT disjoint{};
      // timestampPeriod is nanoseconds per tick, so a period of 10 gives 100,000,000 ticks per
      // second. A period that is not positive counts as 1, which avoids dividing by zero.
      disjoint.Frequency = static_cast<UINT64>(std::llround(1e9 / (period > 0.0 ? period : 1.0)));
      disjoint.Disjoint = FALSE;
      std::memcpy(data, &disjoint, sizeof(disjoint));
      return true;
    }
    default: {
      // An event has no value of its own: that its recording has run is the result.
      const BOOL done = TRUE;
      std::memcpy(data, &done, sizeof(done));
      return true;
    }
  }
}
