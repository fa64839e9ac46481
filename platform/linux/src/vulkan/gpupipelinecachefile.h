#pragma once

#include <cstddef>
#include <cstdint>

#include <vulkan/vulkan.h>

// What reading the pipeline cache file came to.
enum class GpuCacheRead {
  None,     // no file, or no place for one (neither XDG_CACHE_HOME nor HOME)
  Loaded,   // its contents went to the device's pipeline cache
  Foreign,  // written for another device or driver: ignored
  Corrupt,  // truncated, too long, or its checksum does not hold: ignored
};

// The pipeline cache kept on disk between runs, under
// $XDG_CACHE_HOME/engine (or ~/.cache/engine), one file per vendor and
// device. A header ahead of Vulkan's own data names the device (vendor,
// device, the driver's pipeline-cache UUID) and the data's size and
// checksum, so that a file that is foreign, truncated or corrupt is never
// handed to the driver: it is ignored, and replaced when the device goes.
// The file is mapped, never copied to the heap: a device's creation
// allocates the same whether there is a file or not.
class GpuPipelineCacheFile {
public:
  // The longest path kept, with its terminating zero.
  static constexpr std::size_t MaxPath = 512;

  // Opens the device's file at path (empty: none) and checks it; Data()
  // then holds the driver's data while this object lives.
  GpuPipelineCacheFile(const char* path, const VkPhysicalDeviceProperties& properties);
  ~GpuPipelineCacheFile();
  GpuPipelineCacheFile(const GpuPipelineCacheFile&) = delete;
  GpuPipelineCacheFile& operator=(const GpuPipelineCacheFile&) = delete;

  GpuCacheRead Read() const { return read; }
  const void* Data() const { return data; }
  std::size_t Size() const { return size; }

  // The file for a device of these properties, in path; false (and path
  // empty) where there is no place for it.
  static bool Path(const VkPhysicalDeviceProperties& properties, char (&path)[MaxPath]);
  // Writes the cache's data for the device in place of the file (through a
  // new file renamed over it, so that a reader never meets half of it),
  // unless its checksum is unchanged. Throws nothing; false when nothing
  // was written.
  static bool Write(const char* path, const VkPhysicalDeviceProperties& properties, VkDevice device,
                    VkPipelineCache cache, std::uint64_t unchanged);
  // FNV-1a over the bytes: the header's checksum.
  static std::uint64_t Checksum(const void* bytes, std::size_t size);
  // What the most recent read in the process came to (test seam).
  static GpuCacheRead LastRead();

private:
  GpuCacheRead read = GpuCacheRead::None;
  void* mapping = nullptr;
  std::size_t mapped = 0;
  const void* data = nullptr;
  std::size_t size = 0;
};
