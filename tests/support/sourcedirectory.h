#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A fresh working directory holding copies of the viewer's four HLSL
// sources, so that what one test removes, breaks or has the compiler write
// never meets another's (tests run side by side). The copies come from the
// build's own, beside the executable.
class SourceDirectory {
public:
  // Makes the directory (its name starts with prefix), fills it and makes
  // it the working directory. Use with ASSERT_NO_FATAL_FAILURE.
  void Enter(const std::string& prefix);
  // Back to the previous working directory, and the directory removed.
  void Leave();

  // Puts back the build's copy of one source.
  void Restore(const std::string& name);

private:
  std::filesystem::path sourceDirectory;
  std::filesystem::path startDirectory;
  std::filesystem::path workDirectory;
};
