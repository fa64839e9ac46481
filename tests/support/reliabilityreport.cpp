#include "reliabilityreport.h"

#include <cstdio>
#include <cstdlib>

namespace {

void AppendLine(const char* kind, const std::string& name, long value) {
  const char* path = std::getenv("ENGINE_RELIABILITY_REPORT");
  if (path == nullptr || *path == '\0') {
    return;
  }
  // One short write per line in append mode, so lines from tests running
  // side by side never interleave.
  char line[256];
  int length = std::snprintf(line, sizeof line, "%s %s %ld\n", kind, name.c_str(), value);
  if (length <= 0 || length >= static_cast<int>(sizeof line)) {
    return;
  }
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fwrite(line, 1, static_cast<size_t>(length), file);
    std::fclose(file);
  }
}

}  // namespace

void ReportCount(const std::string& name, long count) {
  AppendLine("count", name, count);
}

void ReportMaximum(const std::string& name, long value) {
  AppendLine("max", name, value);
}
