#pragma once

#include <cstdint>
#include <memory>

// Something draws use without taking a reference each time (an attachment's
// view, a buffer's memory): each use notes the serial of the recording, and
// whoever lets go of it hands the reference to GpuCommands::Release, which
// holds the last one, in the object itself, until that recording has run.
class GpuInUse {
public:
  // The serial of the last recording that uses the object.
  std::uint64_t lastUse = 0;

private:
  friend class GpuCommands;
  // Set while GpuCommands holds the object; nextHeld links the held ones.
  std::shared_ptr<GpuInUse> heldUntilRun;
  GpuInUse* nextHeld = nullptr;
};
