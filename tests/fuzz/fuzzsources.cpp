/*
 * Supplies the fuzz tests with their inputs and with the check of compiled output. One table pairs
 * each shader file with its entry point, profile and flags, and the crash fixtures are found by
 * looking for the table's file names in a folder beside the executable. Each fixture points back
 * into that table, so it is compiled with the settings of the source it stands for.
 */
#include "fuzzsources.h"

#include <d3dcommon.h>
#include <d3dx11async.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

std::filesystem::path ExecutableDirectory() {
#ifdef _WIN32
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(std::wstring(path, length)).parent_path();
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

const UINT Strict = D3D10_SHADER_ENABLE_STRICTNESS;
const UINT StrictDebug = D3D10_SHADER_DEBUG | D3D10_SHADER_ENABLE_STRICTNESS;

}  // namespace

const std::vector<FuzzSource>& ShippedSources() {
  // Built on the first call and kept until the program ends, so the pointers that CrashFixtures
  // hands out stay valid.
  static const std::vector<FuzzSource> sources = {
      {"light.vs", "LightVertexShader", "vs_5_0", StrictDebug},
      {"light.ps", "LightPixelShader", "ps_5_0", StrictDebug},
      {"color.vs", "ColorVertexShader", "vs_5_0", Strict},
      {"color.ps", "ColorPixelShader", "ps_5_0", Strict},
  };
  return sources;
}

std::vector<CrashFixture> CrashFixtures() {
  std::vector<CrashFixture> fixtures;
  const std::filesystem::path folder = ExecutableDirectory() / "compiler-crashes";
  for (const FuzzSource& source : ShippedSources()) {
    const std::filesystem::path path = folder / source.name;
    if (std::filesystem::exists(path)) {
      fixtures.push_back({path.string(), &source});
    }
  }
  return fixtures;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A stream that failed to open yields its end at once, which gives the empty string.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool IsProgram(const void* bytes, std::size_t size) {
  if (size < 4) {
    return false;
  }
#ifdef _WIN32
  return std::memcmp(bytes, "DXBC", 4) == 0;
#else
  std::uint32_t magic;
  // Copied because the buffer need not be aligned for a 32-bit read.
  std::memcpy(&magic, bytes, 4);
  return size % 4 == 0 && magic == 0x07230203u;
#endif
}
