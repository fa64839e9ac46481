/*
 * Gives a test its own temporary working directory with the shader sources in it. Enter must run
 * first: it records the directories that Restore copies between and that Leave undoes, and it
 * changes the working directory only once the copies are in place.
 */
#include "sourcedirectory.h"

#include <sstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

const char* const SourceNames[] = {"light.vs", "light.ps", "color.vs", "color.ps"};

std::filesystem::path ExecutableDirectory() {
#ifdef _WIN32
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(std::wstring(path, length)).parent_path();
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

long ProcessId() {
#ifdef _WIN32
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(getpid());
#endif
}

}  // namespace

void SourceDirectory::Enter(const std::string& prefix) {
  startDirectory = std::filesystem::current_path();
  sourceDirectory = ExecutableDirectory();
  for (int attempt = 0;; attempt++) {
    std::ostringstream name;
    name << prefix << "-" << ProcessId() << "-" << attempt;
    workDirectory = std::filesystem::temp_directory_path() / name.str();
    // False means the name already exists, for example left by an earlier process with the same
    // id; the next attempt number is then tried.
    if (std::filesystem::create_directory(workDirectory)) {
      break;
    }
    ASSERT_LT(attempt, 100) << workDirectory;
  }
  for (const char* name : SourceNames) {
    // A fatal assertion returns only from Restore itself, so the wrapper is what stops Enter too.
    ASSERT_NO_FATAL_FAILURE(Restore(name));
  }
  std::filesystem::current_path(workDirectory);
}

void SourceDirectory::Leave() {
  // Stepping out comes before removal, since Windows does not remove a process's current
  // directory.
  if (!startDirectory.empty()) {
    std::filesystem::current_path(startDirectory);
  }
  if (!workDirectory.empty()) {
    // Taking the error code keeps a failed removal from throwing during clean-up.
    std::error_code error;
    std::filesystem::remove_all(workDirectory, error);
  }
  startDirectory.clear();
  workDirectory.clear();
}

void SourceDirectory::Restore(const std::string& name) {
  std::error_code error;
  std::filesystem::copy_file(sourceDirectory / name, workDirectory / name,
                             std::filesystem::copy_options::overwrite_existing, error);
  ASSERT_FALSE(error) << (sourceDirectory / name) << ": " << error.message();
}
