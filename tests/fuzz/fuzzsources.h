#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

// The viewer's four sources as its shader classes compile them.
struct FuzzSource {
  const char* name;
  const char* entry;
  const char* profile;
  UINT flags;
};
const std::vector<FuzzSource>& ShippedSources();

// Sources that crashed a compiler library, copied by the build into
// compiler-crashes/ beside the executable under the name of the source
// they were made from.
struct CrashFixture {
  std::string path;
  const FuzzSource* source;
};
std::vector<CrashFixture> CrashFixtures();

// A file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::string& path);

// Compiled code in the build's own format: a DXBC container on Windows,
// SPIR-V words on Linux.
bool IsProgram(const void* bytes, std::size_t size);
