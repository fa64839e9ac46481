#pragma once

#include <cstdint>
#include <memory>

#include <vulkan/vulkan.h>

class DeviceServices;
class D3D11Query;
class GpuQueryPool;

// The context's occlusion counting. Vulkan lets one occlusion query run in
// a command buffer at a time, and none across command buffers, where
// Direct3D's may overlap and span submissions: so the counting runs in
// segments, one Vulkan query each, in a ring of slots of one pool made on
// first use. A segment ends wherever an occlusion query begins or ends and
// wherever a recording is submitted, and belongs to every query that was
// running during it: a query's count is the sum of its run of segments.
// Before a slot is reused its old count is read back and added to the
// queries that still need it. The queries that are running or wait to be
// read are linked through themselves (nothing is allocated per frame) and
// each holds a private reference while it is.
class OcclusionCounter {
public:
  static constexpr std::uint32_t Slots = 64;

  explicit OcclusionCounter(DeviceServices& device) : device(device) {}
  ~OcclusionCounter();
  OcclusionCounter(const OcclusionCounter&) = delete;
  OcclusionCounter& operator=(const OcclusionCounter&) = delete;

  // Whether the next segment's slot still holds a count of the recording
  // serial: the caller submits it first.
  bool MustSubmitFirst(std::uint64_t serial) const;
  // Begin and End of a query on commands, the open recording with serial,
  // outside any rendering. False when the pool cannot be made.
  bool Begin(D3D11Query& query, VkCommandBuffer commands, std::uint64_t serial);
  void End(D3D11Query& query, VkCommandBuffer commands, std::uint64_t serial);
  // Whether counting waits for a new recording.
  bool Suspended() const { return suspended; }
  // Before the recording is submitted; commands may be null when it failed.
  void Suspend(VkCommandBuffer commands);
  // In a new recording, outside any rendering.
  void Resume(VkCommandBuffer commands, std::uint64_t serial);
  // The count of an ended query whose recordings have run; false when Vulkan
  // has none.
  bool Read(D3D11Query& query, std::uint64_t* samples);
  void Clear();

private:
  void StartSegment(VkCommandBuffer commands, std::uint64_t serial);
  void EndSegment(VkCommandBuffer commands);
  // Reads the oldest segment still in the ring and adds it to its queries.
  void FoldOldest();
  void Link(D3D11Query& query);
  void Unlink(D3D11Query& query);

  DeviceServices& device;
  std::shared_ptr<GpuQueryPool> pool;
  // Queries running or waiting to be read.
  D3D11Query* first = nullptr;
  std::uint32_t running = 0;
  // Segments are numbered from 0; segment n lies in slot n % Slots.
  std::uint64_t nextSegment = 0;
  std::uint64_t oldestInRing = 0;
  std::uint64_t serials[Slots] = {};
  bool counting = false;
  bool suspended = false;
};
