#pragma once

#include <cstdint>
#include <memory>

#include <vulkan/vulkan.h>

#include "devicechild.h"

class GpuQueryPool;

// A query or predicate: event, occlusion, occlusion predicate, timestamp
// and timestamp-disjoint. Occlusion queries count through the context's
// OcclusionCounter; a timestamp writes the one slot of a Vulkan query pool
// made with it and reused by every issue; events and disjoint queries only
// note the recording their End is in. Each is ready once the recording of
// its End has run.
class D3D11Query : public DeviceChild<ID3D11Predicate> {
public:
  // E_INVALIDARG for a description Direct3D refuses (predicate: made by
  // CreatePredicate), E_NOTIMPL for a kind not done here; a debug device
  // says which.
  static HRESULT Validate(DeviceServices* device, const char* call, const D3D11_QUERY_DESC& desc,
                          bool predicate);
  static HRESULT Create(DeviceServices* device, const D3D11_QUERY_DESC& desc, D3D11Query** query);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  UINT STDMETHODCALLTYPE GetDataSize() override;
  void STDMETHODCALLTYPE GetDesc(D3D11_QUERY_DESC* desc) override;

  // Whether Begin means anything (not for events and timestamps), whether
  // the query counts samples, and whether End records a command.
  bool HasBegin() const;
  bool Counts() const { return counting; }
  bool Stamps() const { return desc.Query == D3D11_QUERY_TIMESTAMP; }
  UINT MiscFlags() const { return desc.MiscFlags; }

  void Started() { state = State::Running; }
  // End of an issue in the recording with serial; a timestamp is written on
  // commands, outside any rendering.
  void Ended(VkCommandBuffer commands, std::uint64_t serial);
  bool Running() const { return state == State::Running; }
  bool Issued() const { return state == State::Issued; }
  // The recording whose run makes the result ready.
  std::uint64_t ReadySerial() const { return readySerial; }

  // Writes the result of an issue whose recording has run, an occlusion
  // query's count being samples; false when Vulkan has none.
  bool Read(void* data, std::uint64_t samples);

  // An occlusion query's run of segments (see OcclusionCounter): the first
  // not yet added to folded and the last (open while running), and its link
  // in the counter's list.
  struct Occlusion {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t folded = 0;
    bool listed = false;
    D3D11Query* next = nullptr;
  } occlusion;

private:
  enum class State { Fresh, Running, Issued };

  D3D11Query(DeviceServices* device, const D3D11_QUERY_DESC& desc);
  ~D3D11Query() override;

  D3D11_QUERY_DESC desc;
  bool counting;
  std::shared_ptr<GpuQueryPool> pool;
  State state = State::Fresh;
  std::uint64_t readySerial = 0;
};
