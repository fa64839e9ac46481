/*
 * Holds two process-wide switches, atomic so that one thread may set them while another is
 * presenting.
 */
#include "presentoptions.h"

#include <atomic>

namespace {

std::atomic<bool> keepFrames{true};
std::atomic<bool> pace{true};

}  // namespace

void PresentOptions::KeepFrames(bool keep) {
  keepFrames = keep;
}

bool PresentOptions::KeepingFrames() {
  return keepFrames;
}

void PresentOptions::Pace(bool paced) {
  pace = paced;
}

bool PresentOptions::Pacing() {
  return pace;
}
