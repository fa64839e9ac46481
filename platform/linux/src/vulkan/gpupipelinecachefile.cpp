/*
 * Keeps a Vulkan pipeline cache in one file per vendor and device, read through a read-only
 * mapping and written through a temporary file. The constructor maps the file and compares magic,
 * device, size and checksum in that order, and only a file that passes them all sets data and
 * size. Write does the reverse: it lets the driver fill a mapping behind room left for the header,
 * then fills in the header and renames the file into place. Both sides rely on the same Header
 * layout and the same Checksum, so a change to either turns existing files into ones that are
 * ignored.
 */
#include "gpupipelinecachefile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char Magic[8] = {'E', 'N', 'G', 'P', 'S', 'O', 'C', '1'};
// The data a driver gives can be large, but not this large.
const std::uint64_t MaxData = 256u << 20;

struct Header {
  char magic[8];
  std::uint32_t vendorId;
  std::uint32_t deviceId;
  std::uint8_t cacheUuid[VK_UUID_SIZE];
  std::uint64_t size;
  std::uint64_t checksum;
};
// The struct is copied to and from the file as raw bytes, so its layout is the file format: 8 + 8
// + 16 + 16 = 48 bytes ahead of the data.
static_assert(sizeof(Header) == 8 + 8 + VK_UUID_SIZE + 16, "the header has no padding");

std::atomic<GpuCacheRead> lastRead{GpuCacheRead::None};
std::atomic<unsigned> writes{0};

bool SameDevice(const Header& header, const VkPhysicalDeviceProperties& properties) {
  return header.vendorId == properties.vendorID && header.deviceId == properties.deviceID &&
         std::memcmp(header.cacheUuid, properties.pipelineCacheUUID, VK_UUID_SIZE) == 0;
}

// Makes each missing folder above the file at path (mode 700: a cache is
// the user's own).
bool MakeFolders(const char* path) {
  char folder[GpuPipelineCacheFile::MaxPath];
  std::snprintf(folder, sizeof folder, "%s", path);
  // Starting after the first character skips the root slash. For /a/b/c.bin this makes /a and then
  // /a/b; the last part has no slash after it and is left alone.
  for (char* slash = std::strchr(folder + 1, '/'); slash != nullptr;
       slash = std::strchr(slash + 1, '/')) {
    *slash = '\0';
    const bool made = mkdir(folder, 0700) == 0 || errno == EEXIST;
    *slash = '/';
    if (!made) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::uint64_t GpuPipelineCacheFile::Checksum(const void* bytes, std::size_t size) {
  const auto* at = static_cast<const std::uint8_t*>(bytes);
  std::uint64_t hash = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; ++i) {
    hash = (hash ^ at[i]) * 1099511628211ull;
  }
  return hash;
}

bool GpuPipelineCacheFile::Path(const VkPhysicalDeviceProperties& properties,
                                char (&path)[MaxPath]) {
  path[0] = '\0';
  // As the XDG base directory rules say: a relative XDG_CACHE_HOME is
  // ignored.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  const char* file = "engine/pipelines";
  int length = -1;
  if (cache != nullptr && cache[0] == '/') {
    length = std::snprintf(path, MaxPath, "%s/%s-%04x-%04x.bin", cache, file, properties.vendorID,
                           properties.deviceID);
  } else if (home != nullptr && home[0] == '/') {
    length = std::snprintf(path, MaxPath, "%s/.cache/%s-%04x-%04x.bin", home, file,
                           properties.vendorID, properties.deviceID);
  }
  // snprintf returns the length it wanted, so 512 or more means the path was cut short; -1 is
  // still there when neither variable held an absolute path.
  if (length < 0 || static_cast<std::size_t>(length) >= MaxPath) {
    path[0] = '\0';
    return false;
  }
  return true;
}

GpuPipelineCacheFile::GpuPipelineCacheFile(const char* path,
                                           const VkPhysicalDeviceProperties& properties) {
  lastRead = GpuCacheRead::None;
  if (path == nullptr || path[0] == '\0') {
    return;
  }
  // Not blocking on a FIFO left in its place.
  const int file = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) {
    return;
  }
  struct stat status {};
  if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(file);
    return;
  }
  // From here on a regular file exists, so every way out that proves nothing better, a failed mmap
  // included, reports Corrupt.
  read = GpuCacheRead::Corrupt;
  const auto length = static_cast<std::uint64_t>(status.st_size);
  if (length >= sizeof(Header) && length <= sizeof(Header) + MaxData) {
    void* at = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, file, 0);
    if (at != MAP_FAILED) {
      mapping = at;
      mapped = length;
    }
  }
  // The mapping outlives the descriptor; the destructor unmaps it.
  close(file);
  if (mapping != nullptr) {
    Header header;
    std::memcpy(&header, mapping, sizeof header);
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(mapping) + sizeof header;
    // Identity comes before integrity: another device's file reports Foreign even when its data is
    // damaged too.
    if (std::memcmp(header.magic, Magic, sizeof Magic) != 0 || !SameDevice(header, properties)) {
      // The size must match first, as it keeps Checksum within the mapping.
      read = GpuCacheRead::Foreign;
    } else if (header.size == length - sizeof header &&
               Checksum(bytes, header.size) == header.checksum) {
      read = GpuCacheRead::Loaded;
      data = bytes;
      size = header.size;
    }
  }
  lastRead = read;
}

GpuPipelineCacheFile::~GpuPipelineCacheFile() {
  if (mapping != nullptr) {
    munmap(mapping, mapped);
  }
}

bool GpuPipelineCacheFile::Write(const char* path, const VkPhysicalDeviceProperties& properties,
                                 VkDevice device, VkPipelineCache cache, std::uint64_t unchanged) {
  std::size_t size = 0;
  // This first call asks only for the size. The folders come last, so that none are made when
  // there is nothing to store.
  if (path[0] == '\0' || vkGetPipelineCacheData(device, cache, &size, nullptr) != VK_SUCCESS ||
      size == 0 || size > MaxData || !MakeFolders(path)) {
    return false;
  }
  // A name of this write's own, so that two writers (processes, or devices
  // of one process) never share a file.
  char partial[MaxPath + 32];
  std::snprintf(partial, sizeof partial, "%s.%ld-%u.tmp", path, static_cast<long>(getpid()),
                writes++);
  // Opened for reading as well, which a shared writable mapping requires.
  const int file = open(partial, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) {
    return false;
  }
  const std::size_t length = sizeof(Header) + size;
  void* at = MAP_FAILED;
  // The file must have its full length before the mapping is written: touching pages past its end
  // raises SIGBUS.
  if (ftruncate(file, static_cast<off_t>(length)) == 0) {
    at = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  }
  bool written = false;
  if (at != MAP_FAILED) {
    std::uint8_t* bytes = static_cast<std::uint8_t*>(at) + sizeof(Header);
    // The data may be shorter than the size asked (never longer).
    if (vkGetPipelineCacheData(device, cache, &size, bytes) == VK_SUCCESS) {
      Header header{};
      std::memcpy(header.magic, Magic, sizeof Magic);
      header.vendorId = properties.vendorID;
      header.deviceId = properties.deviceID;
      std::memcpy(header.cacheUuid, properties.pipelineCacheUUID, VK_UUID_SIZE);
      header.size = size;
      header.checksum = Checksum(bytes, size);
      std::memcpy(at, &header, sizeof header);
      // Equal checksums leave written false, so the temporary file is removed and the old one
      // stays.
      written = header.checksum != unchanged;
    }
    munmap(at, length);
  }
  // Cuts off what the driver did not use, since the reader demands that the file's length be
  // exactly the header plus header.size.
  written = written && ftruncate(file, static_cast<off_t>(sizeof(Header) + size)) == 0;
  // close stands first so that the descriptor is closed whatever written says.
  written = close(file) == 0 && written;
  if (!written || rename(partial, path) != 0) {
    unlink(partial);
    return false;
  }
  return true;
}

GpuCacheRead GpuPipelineCacheFile::LastRead() {
  return lastRead;
}
