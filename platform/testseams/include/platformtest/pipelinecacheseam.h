#pragma once

// What became of the pipeline cache file that a device reads when it is
// made (under $XDG_CACHE_HOME/engine, or ~/.cache/engine). Linux build only.
namespace platformtest {

enum class PipelineCacheRead {
  None,     // no file, or nowhere to keep one
  Loaded,   // the device's pipeline cache started from it
  Foreign,  // another device's or driver's file (or none of ours): ignored
  Corrupt,  // truncated, too long or failing its checksum: ignored
};

// What the most recently made device's read came to.
PipelineCacheRead LastPipelineCacheRead();

}  // namespace platformtest
