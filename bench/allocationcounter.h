#pragma once

#include <string>
#include <vector>

// Counts the heap allocations (operator new and the malloc family) that
// every thread of the process makes while counting is on. Each one is put
// down to a module: the first caller on its stack outside the C and C++
// runtimes, so that a std::string grown by the program counts for the
// program, and one grown by the driver for the driver.
namespace allocationcounter {

// Starts counting from zero. Modules loaded after this are named "other".
void Start();
void Stop();

struct ModuleCount {
  std::string module;  // file name: "engine_bench", "libvulkan_lvp.so", ...
  long allocations;
};
// Allocations since Start, by module, most first.
std::vector<ModuleCount> ByModule();
long Total();
// Allocations the executable itself made, by the function that made them,
// most first.
std::vector<ModuleCount> OwnCallers();
// The libraries' allocations by the program's own function that called
// into them (a platform call into the driver or the window system), most
// first.
std::vector<ModuleCount> LibraryEntries();

// True for the module that holds this program's own code.
bool IsOwnModule(const std::string& module);

}  // namespace allocationcounter
