/*
 * Counts samples for overlapping queries by cutting the command stream into numbered segments and
 * giving each query a range of them. Begin, End, Suspend and Resume make the cuts through
 * StartSegment and EndSegment; StartSegment folds the oldest segment into its queries when the
 * ring is full, and Read adds up what is left. A caller asks MustSubmitFirst before a segment is
 * started, since folding waits for a result that only a submitted recording can give.
 */
#include "occlusioncounter.h"

#include "vulkan/gpucommands.h"
#include "vulkan/gpudevice.h"
#include "vulkan/gpuquerypool.h"
#include "d3d11query.h"
#include "deviceservices.h"

namespace {

// Larger than any segment number reached, so a running query's range never looks finished:
// FoldOldest cannot unlink it before End sets the real last segment.
constexpr std::uint64_t Open = ~std::uint64_t(0);

}  // namespace

OcclusionCounter::~OcclusionCounter() {
  Clear();
  if (pool != nullptr) {
    device.Commands().Release(std::move(pool));
  }
}

bool OcclusionCounter::MustSubmitFirst(std::uint64_t serial) const {
  // With segments 0 to 63 in the ring, segment 64 wants slot 0 again; if the recording still open
  // wrote that slot, waiting for its count would never end.
  return pool != nullptr && nextSegment - oldestInRing == Slots &&
         serials[nextSegment % Slots] == serial;
}

bool OcclusionCounter::Begin(D3D11Query& query, VkCommandBuffer commands, std::uint64_t serial) {
  if (pool == nullptr &&
      GpuQueryPool::Create(device.Gpu(), VK_QUERY_TYPE_OCCLUSION, Slots, &pool) != VK_SUCCESS) {
    pool.reset();
    return false;
  }
  // Begun again while running or unread: the earlier issue is dropped.
  if (query.Running()) --running;
  if (query.occlusion.listed) Unlink(query);
  // A segment must not straddle the start, or the query would count samples drawn before it; the
  // other running queries go on in the next segment.
  EndSegment(commands);
  query.occlusion.first = nextSegment;
  query.occlusion.last = Open;
  query.occlusion.folded = 0;
  Link(query);
  ++running;
  StartSegment(commands, serial);
  return true;
}

void OcclusionCounter::End(D3D11Query& query, VkCommandBuffer commands, std::uint64_t serial) {
  EndSegment(commands);
  // If A begins at segment 5 and B at 6, ending A gives it 5 to 6, while B goes on in 7.
  query.occlusion.last = nextSegment - 1;
  --running;
  suspended = false;
  if (running > 0) StartSegment(commands, serial);
}

[[gnu::hot]] void OcclusionCounter::Suspend(VkCommandBuffer commands) {
  if (counting && commands != VK_NULL_HANDLE) {
    EndSegment(commands);
  }
  counting = false;
  suspended = running > 0;
}

void OcclusionCounter::Resume(VkCommandBuffer commands, std::uint64_t serial) {
  suspended = false;
  if (running > 0 && !counting) StartSegment(commands, serial);
}

void OcclusionCounter::StartSegment(VkCommandBuffer commands, std::uint64_t serial) {
  if (nextSegment - oldestInRing == Slots) FoldOldest();
  const std::uint32_t slot = static_cast<std::uint32_t>(nextSegment % Slots);
  vkCmdResetQueryPool(commands, pool->Handle(), slot, 1);
  vkCmdBeginQuery(commands, pool->Handle(), slot,
                  device.Gpu().OcclusionPreciseSupported() ? VK_QUERY_CONTROL_PRECISE_BIT : 0);
  serials[slot] = serial;
  pool->lastUse = serial;
  ++nextSegment;
  counting = true;
  suspended = false;
}

void OcclusionCounter::EndSegment(VkCommandBuffer commands) {
  if (counting) {
    vkCmdEndQuery(commands, pool->Handle(), static_cast<std::uint32_t>((nextSegment - 1) % Slots));
    counting = false;
  }
}

void OcclusionCounter::FoldOldest() {
  const std::uint64_t segment = oldestInRing++;
  bool needed = false;
  for (D3D11Query* query = first; query != nullptr; query = query->occlusion.next) {
    // Segments are folded in order, so no listed query starts before this one: only a first equal
    // to it still needs the count.
    needed = needed || query->occlusion.first == segment;
  }
  if (!needed) return;
  // Its recording is submitted (see MustSubmitFirst): waiting ends.
  std::uint64_t samples = 0;
  pool->Read(static_cast<std::uint32_t>(segment % Slots), 1, true, &samples);
  D3D11Query* query = first;
  while (query != nullptr) {
    // Taken before Unlink, which clears next and may delete the query.
    D3D11Query* next = query->occlusion.next;
    D3D11Query::Occlusion& range = query->occlusion;
    if (range.first == segment) {
      range.folded += samples;
      ++range.first;
      // An ended query whose every segment is folded needs the ring no more.
      if (range.first > range.last) Unlink(*query);
    }
    query = next;
  }
}

bool OcclusionCounter::Read(D3D11Query& query, std::uint64_t* samples) {
  D3D11Query::Occlusion& range = query.occlusion;
  std::uint64_t sum = range.folded;
  for (std::uint64_t segment = range.first; segment <= range.last; ++segment) {
    std::uint64_t counted = 0;
    if (!pool->Read(static_cast<std::uint32_t>(segment % Slots), 1, false, &counted)) {
      // folded and first are still untouched here, so a later call can start the sum over.
      return false;
    }
    sum += counted;
  }
  // Kept in the query: the ring's slots go to later segments.
  range.folded = sum;
  range.first = range.last + 1;
  *samples = sum;
  if (range.listed) Unlink(query);
  return true;
}

void OcclusionCounter::Link(D3D11Query& query) {
  query.AddRefPrivate();
  query.occlusion.listed = true;
  query.occlusion.next = first;
  first = &query;
}

void OcclusionCounter::Unlink(D3D11Query& query) {
  // Walks the links themselves rather than the queries, so removing the head needs no case of its
  // own.
  for (D3D11Query** link = &first; *link != nullptr; link = &(*link)->occlusion.next) {
    if (*link == &query) {
      *link = query.occlusion.next;
      query.occlusion.next = nullptr;
      query.occlusion.listed = false;
      // May delete the query.
      query.ReleasePrivate();
      return;
    }
  }
}

void OcclusionCounter::Clear() {
  while (first != nullptr) {
    Unlink(*first);
  }
  running = 0;
  counting = false;
  suspended = false;
}
