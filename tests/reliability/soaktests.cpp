// Long runs of the application's loop, headless: frames back to back, and
// rebuilds for one size after the other. After a warm-up the platform's
// live objects must not change, and the heap in use (what is allocated,
// whatever the allocator keeps free) must not grow by a mebibyte. Resident
// memory moves with the allocator: it gives threads arenas of their own
// now and then, more often on a loaded machine, a step within one tenth of
// the run or several. At the pace of the median tenth it is held only to a
// bound no such step reaches, for a leak outside the heap; a leak grows in
// every tenth.

#include <applicationclass.h>

#include <platformtest/displayseam.h>
#include <platformtest/faultseam.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "applicationfixture.h"
#include "reliabilityreport.h"
#include "viewerdisplay.h"

namespace {

const char* const Map = "ID3D11DeviceContext::Map";

#ifdef __SANITIZE_ADDRESS__
// Sanitized code runs several times slower, and the sanitizer holds on to
// freed memory for a while: a tenth of the run, and no memory bound.
const int Frames = 10000;
const int Rebuilds = 100;
const bool MeasureMemory = false;
#else
const int Frames = 100000;
const int Rebuilds = 1000;
const bool MeasureMemory = true;
#endif
const int Chunks = 10;
const long GrowthLimitKiB = 1024;
const long ResidentLimitKiB = 4096;

// The process's resident set, from /proc/self/status, once the allocator
// has handed back what it keeps free: whether a megabyte-sized buffer that
// went a moment ago still sits in the heap says nothing about growth.
long ResidentKiB() {
  malloc_trim(0);
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      std::istringstream fields(line.substr(6));
      long kib = -1;
      fields >> kib;
      return kib;
    }
  }
  return -1;
}

// Allocated from the heap's arenas and, for the largest blocks, mapped
// apart from them.
long HeapInUseKiB() {
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
}

// Growth over a whole run at the pace of its median chunk: a leak grows in
// every chunk, a step (an arena, an image whose release waits for the GPU
// at the moment of a look) in one or two.
long AtMedianPace(const std::vector<long>& chunks) {
  if (chunks.empty()) {
    return 0;
  }
  std::vector<long> sorted = chunks;
  std::sort(sorted.begin(), sorted.end());
  const long median = (sorted[sorted.size() / 2] + sorted[(sorted.size() - 1) / 2]) / 2;
  return median * static_cast<long>(sorted.size());
}

std::string Listed(const std::vector<long>& chunks) {
  std::string text;
  for (long kib : chunks) {
    text += " " + std::to_string(kib);
  }
  return text;
}

// The heap in use at the end of each chunk, against its start: an image
// whose release waits for the GPU shows in some looks and not in others,
// so the lowest of the last three looks is held against the lowest of the
// first three (the start among them). A leak raises every look.
long HeapGrowth(const std::vector<long>& looks) {
  if (looks.size() < 3) {
    return 0;
  }
  const long first = std::min({0L, looks[0], looks[1]});
  const long last = std::min({looks[looks.size() - 3], looks[looks.size() - 2], looks.back()});
  return last - first;
}

// What a soak saw after its warm-up: the largest change of live objects at
// the end of any chunk, the growth of resident memory within each chunk,
// and the heap in use at the end of each chunk against the start.
struct Growth {
  long live = 0;
  std::vector<long> residentKiB;
  std::vector<long> heapKiB;
};

// Fails unless the run's memory held; says what each chunk saw.
void ExpectHeld(const char* what, const Growth& growth) {
  EXPECT_LT(HeapGrowth(growth.heapKiB), GrowthLimitKiB) << "the heap in use grew";
  EXPECT_LT(AtMedianPace(growth.residentKiB), ResidentLimitKiB)
      << "resident memory grew in every chunk";
  std::printf(
      "%s: resident at the median chunk's pace %+ld KiB, heap in use %+ld KiB; resident "
      "growth in each chunk:%s KiB; heap in use after each against the start:%s KiB\n",
      what, AtMedianPace(growth.residentKiB), HeapGrowth(growth.heapKiB),
      Listed(growth.residentKiB).c_str(), Listed(growth.heapKiB).c_str());
}

class Soak : public ApplicationTest {
protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    // Present keeps to the display's rate: one that refreshes so often
    // that frames run as fast as they are drawn.
    platformtest::VirtualDisplay display = ViewerDisplay();
    display.refreshRate = {1000000, 1};
    platformtest::UseVirtualDisplay(display);
  }

  // Runs chunk() Chunks times after one warm-up chunk, with the figures
  // taken after each.
  Growth Measure(const std::function<void()>& chunk) {
    chunk();
    const long live = platformtest::LiveObjectCount();
    long resident = ResidentKiB();
    const long heap = HeapInUseKiB();
    EXPECT_GT(resident, 0);
    Growth growth;
    for (int i = 0; i < Chunks && !HasFatalFailure(); i++) {
      chunk();
      const long liveChange = platformtest::LiveObjectCount() - live;
      EXPECT_EQ(liveChange, 0) << "after chunk " << i + 1;
      growth.live = std::max(growth.live, std::abs(liveChange));
      const long now = ResidentKiB();
      growth.residentKiB.push_back(now - resident);
      growth.heapKiB.push_back(HeapInUseKiB() - heap);
      resident = now;
    }
    return growth;
  }
};

TEST_F(Soak, FramesKeepTheirObjectsAndMemory) {
  ApplicationClass application;
  ASSERT_TRUE(application.Initialize());
  // Frames at a small size: what a frame could leak does not depend on
  // its pixels, and a hundred thousand of them fit into a test's time.
  SendMessageW(ApplicationWindow(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(160, 120));

  const int perChunk = Frames / Chunks;
  long frames = 0;
  const Growth growth = Measure([&] {
    const FrameCounts before = CountFrames();
    // The loop ends at the first map of the frame after the chunk.
    platformtest::FailCall(Map, E_OUTOFMEMORY, 2 * perChunk + 1);
    application.Run();
    platformtest::ClearFaults();
    const FrameCounts after = CountFrames();
    ASSERT_EQ(after.presents - before.presents, perChunk);
    ASSERT_EQ(after.draws - before.draws, perChunk);
    frames += perChunk;
  });

  EXPECT_EQ(frames, Frames + perChunk);
  if (MeasureMemory) {
    ExpectHeld("frame soak", growth);
    ReportMaximum("soak-frames", Frames);
    ReportMaximum("soak-frames-growth-kib", HeapGrowth(growth.heapKiB));
  }
  ReportMaximum("soak-live-growth", growth.live);
  application.Shutdown();
  DispatchPending();
}

TEST_F(Soak, RebuildsKeepTheirObjectsAndMemory) {
  ApplicationClass application;
  ASSERT_TRUE(application.Initialize());
  const HWND window = ApplicationWindow();

  // Each size message rebuilds the scene, and a frame follows each.
  const int perChunk = Rebuilds / Chunks;
  long rebuilds = 0;
  const Growth growth = Measure([&] {
    const FrameCounts before = CountFrames();
    for (int i = 0; i < perChunk; i++) {
      const bool wide = (rebuilds + i) % 2 == 0;
      PostMessageW(window, WM_SIZE, SIZE_RESTORED,
                   wide ? MAKELPARAM(640, 480) : MAKELPARAM(800, 600));
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    application.Run();
    const FrameCounts after = CountFrames();
    // One frame after each rebuild, and one after the close message.
    ASSERT_EQ(after.presents - before.presents, perChunk + 1);
    rebuilds += perChunk;
  });

  EXPECT_EQ(rebuilds, Rebuilds + perChunk);
  // No test here starts the display seam's record of swap chains, so the
  // platform keeps none of the viewer's.
  EXPECT_TRUE(platformtest::CreatedSwapChains().empty()) << "swap chains kept for no one";
  if (MeasureMemory) {
    ExpectHeld("rebuild soak", growth);
    ReportMaximum("soak-rebuilds", Rebuilds);
    ReportMaximum("soak-rebuilds-growth-kib", HeapGrowth(growth.heapKiB));
  }
  ReportMaximum("soak-live-growth", growth.live);
  application.Shutdown();
  DispatchPending();
}

}  // namespace
