/*
 * Maps GpuCacheRead onto the seam's own enum, so that tests need not include the platform's
 * header.
 */
#include <platformtest/pipelinecacheseam.h>

#include "vulkan/gpupipelinecachefile.h"

namespace platformtest {

PipelineCacheRead LastPipelineCacheRead() {
  switch (GpuPipelineCacheFile::LastRead()) {
    case GpuCacheRead::Loaded:
      return PipelineCacheRead::Loaded;
    case GpuCacheRead::Foreign:
      return PipelineCacheRead::Foreign;
    case GpuCacheRead::Corrupt:
      return PipelineCacheRead::Corrupt;
    case GpuCacheRead::None:
      // Leaves the switch for the final return, which also covers any value without a case.
      break;
  }
  return PipelineCacheRead::None;
}

}  // namespace platformtest
