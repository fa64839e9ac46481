/*
 * Replaces the process's malloc family and operator new and delete, so that each allocation
 * request passes through Note before glibc serves it. Note walks the stack, picks the module
 * responsible and adds to fixed tables of atomics that the hook shares across threads. Start fills
 * the module table and clears the counts before it turns counting on; Stop turns it off and leaves
 * the tables to be read. The reports build strings and vectors, which allocate through these same
 * replacements, so call them after Stop or they count themselves.
 */
#include "allocationcounter.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// glibc's own allocator, which the replacements below hand every request to.
extern "C" {
// The replacements need these names: calling malloc from inside the replaced malloc would recurse
// without end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

// Everything the hook touches is fixed-size and static: counting must not
// allocate.
const int MaxModules = 128;
// Distinct return addresses each table can hold. Once it is full, a new address is left out of
// that table, while total and the module counts still include its allocation.
const int MaxCallers = 1024;
const int StackDepth = 24;

struct Module {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  bool runtime = false;  // libc, libstdc++, libgcc: look further up the stack
  char name[128] = {};
};

Module modules[MaxModules];
int moduleCount = 0;
// Index of the executable in modules, or -1 until AddModule has met it.
int ownModule = -1;
std::atomic<long> moduleAllocations[MaxModules + 1];  // the last: unknown
std::atomic<std::uintptr_t> callerAddresses[MaxCallers];
std::atomic<long> callerAllocations[MaxCallers];
// Allocations of the libraries (the driver, the window system), by the
// program's own function that called into them.
std::atomic<std::uintptr_t> entryAddresses[MaxCallers];
std::atomic<long> entryAllocations[MaxCallers];
std::atomic<long> total{0};
std::atomic<bool> counting{false};
// Per thread, so one thread inside the hook does not stop another's allocations from being
// counted.
thread_local bool inHook = false;

bool Runtime(const char* name) {
  return std::strstr(name, "libc.so") != nullptr || std::strstr(name, "libstdc++") != nullptr ||
         std::strstr(name, "libgcc_s") != nullptr || std::strstr(name, "ld-linux") != nullptr;
}

// Callback of dl_iterate_phdr; returning 0 keeps the iteration going. The module's range runs from
// its lowest loaded segment to its highest end: with a load base of 0x1000, segments at 0x0 (size
// 0x500) and 0x2000 (size 0x300) give 0x1000 to 0x3300, end excluded.
int AddModule(dl_phdr_info* info, std::size_t, void*) {
  if (moduleCount == MaxModules) return 0;
  std::uintptr_t low = UINTPTR_MAX, high = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    low = std::min<std::uintptr_t>(low, info->dlpi_addr + header.p_vaddr);
    high = std::max<std::uintptr_t>(high, info->dlpi_addr + header.p_vaddr + header.p_memsz);
  }
  if (low >= high) return 0;
  Module& module = modules[moduleCount];
  module.start = low;
  module.end = high;
  const char* path = info->dlpi_name;
  // The loader reports the main program with an empty name. IsOwnModule compares against the fixed
  // name given below, so the two literals must stay the same.
  const bool self = path == nullptr || path[0] == '\0';
  if (self) {
    ownModule = moduleCount;
    std::strncpy(module.name, "engine_bench", sizeof(module.name) - 1);
  } else {
    const char* slash = std::strrchr(path, '/');
    std::strncpy(module.name, slash != nullptr ? slash + 1 : path, sizeof(module.name) - 1);
  }
  module.runtime = !self && Runtime(module.name);
  ++moduleCount;
  return 0;
}

int ModuleOf(std::uintptr_t address) {
  for (int i = 0; i < moduleCount; ++i) {
    if (address >= modules[i].start && address < modules[i].end) return i;
  }
  return -1;
}

// Open addressing without locks: 0 marks a free slot, and an address keeps its slot until Start
// clears the table. For example, 0x401236 >> 4 is 0x40123, which modulo 1024 is slot 291; if
// another address holds that, slot 292 is tried next, wrapping at the end.
void NoteIn(std::atomic<std::uintptr_t>* addresses, std::atomic<long>* allocations,
            std::uintptr_t address) {
  std::size_t slot = (address >> 4) % MaxCallers;
  for (int probe = 0; probe < MaxCallers; ++probe, slot = (slot + 1) % MaxCallers) {
    std::uintptr_t expected = 0;
    // When the exchange fails, expected receives the slot's current value, so the second test also
    // accepts a slot that another thread has just claimed for this same address.
    if (addresses[slot].compare_exchange_strong(expected, address) || expected == address) {
      ++allocations[slot];
      return;
    }
  }
}

void NoteCaller(std::uintptr_t address) {
  NoteIn(callerAddresses, callerAllocations, address);
}

void Note() {
  if (!counting.load(std::memory_order_relaxed) || inHook) return;
  // The stack walk may itself allocate and come back here; the flag makes that inner call return
  // at once. Every path from here must reach the reset at the end, or this thread would stop
  // counting.
  inHook = true;
  ++total;
  void* stack[StackDepth];
  const int depth = backtrace(stack, StackDepth);
  int owner = -1;
  std::uintptr_t ownAddress = 0;
  // Frame 0 is this function, frame 1 the replacement that called it.
  for (int i = 2; i < depth; ++i) {
    const auto address = reinterpret_cast<std::uintptr_t>(stack[i]);
    const int module = ModuleOf(address);
    if (module >= 0 && modules[module].runtime) continue;
    // An address in no known module also ends the search, with owner -1, and is counted in the
    // extra last slot.
    owner = module;
    ownAddress = address;
    break;
  }
  ++moduleAllocations[owner >= 0 ? owner : MaxModules];
  if (owner >= 0 && owner == ownModule) {
    NoteCaller(ownAddress);
  } else {
    // The program's function the library was called from, if any.
    for (int i = 2; i < depth; ++i) {
      const auto address = reinterpret_cast<std::uintptr_t>(stack[i]);
      if (ModuleOf(address) == ownModule) {
        NoteIn(entryAddresses, entryAllocations, address);
        break;
      }
    }
  }
  inHook = false;
}

std::string FunctionAt(std::uintptr_t address) {
  Dl_info info{};
  // A return address may be one past the call's function.
  if (dladdr(reinterpret_cast<void*>(address - 1), &info) == 0 || info.dli_sname == nullptr) {
    char text[32];
    std::snprintf(text, sizeof(text), "%#lx", static_cast<unsigned long>(address));
    return text;
  }
  int status = 0;
  char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
  // C names such as main do not demangle, so the raw symbol is kept. The demangled buffer comes
  // from malloc and must be freed, which is harmless when it is null.
  std::string name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
  std::free(demangled);
  return name;
}

}  // namespace

namespace allocationcounter {

void Start() {
  // Off first, so that no new hook call reads the module table or adds to the counts while they
  // are rebuilt.
  counting = false;
  moduleCount = 0;
  ownModule = -1;
  dl_iterate_phdr(AddModule, nullptr);
  for (auto& count : moduleAllocations) count = 0;
  for (auto& address : callerAddresses) address = 0;
  for (auto& count : callerAllocations) count = 0;
  for (auto& address : entryAddresses) address = 0;
  for (auto& count : entryAllocations) count = 0;
  total = 0;
  // The first backtrace loads the unwinder, which allocates: not in the hook.
  void* warm[2];
  backtrace(warm, 2);
  counting = true;
}

void Stop() {
  // A thread already past the check in Note may still add its allocation after this.
  counting = false;
}

long Total() {
  return total;
}

std::vector<ModuleCount> ByModule() {
  std::vector<ModuleCount> counts;
  // Runs one past the modules to take in the slot for unknown owners, which is named "other".
  for (int i = 0; i <= MaxModules; ++i) {
    const long count = moduleAllocations[i];
    if (count == 0) continue;
    counts.push_back({i < moduleCount ? modules[i].name : "other", count});
  }
  std::sort(counts.begin(), counts.end(), [](const ModuleCount& a, const ModuleCount& b) {
    return a.allocations > b.allocations;
  });
  return counts;
}

std::vector<ModuleCount> OwnCallers() {
  std::vector<ModuleCount> counts;
  for (int i = 0; i < MaxCallers; ++i) {
    if (callerAllocations[i] == 0) continue;
    // One entry per return address, so a function that allocates at two places appears twice.
    counts.push_back({FunctionAt(callerAddresses[i]), callerAllocations[i]});
  }
  std::sort(counts.begin(), counts.end(), [](const ModuleCount& a, const ModuleCount& b) {
    return a.allocations > b.allocations;
  });
  return counts;
}

// Holds only allocations with a program frame among the StackDepth frames captured, so the sum can
// be lower than the libraries' module counts.
std::vector<ModuleCount> LibraryEntries() {
  std::vector<ModuleCount> counts;
  for (int i = 0; i < MaxCallers; ++i) {
    if (entryAllocations[i] == 0) continue;
    counts.push_back({FunctionAt(entryAddresses[i]), entryAllocations[i]});
  }
  std::sort(counts.begin(), counts.end(), [](const ModuleCount& a, const ModuleCount& b) {
    return a.allocations > b.allocations;
  });
  return counts;
}

bool IsOwnModule(const std::string& module) {
  return module == "engine_bench";
}

}  // namespace allocationcounter

// The replacements: the whole process allocates through these.

extern "C" {

// The request is noted before it is served, so one that fails is counted too.
void* malloc(std::size_t size) {
  Note();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  Note();
  return __libc_calloc(count, size);
}

// Counts as one allocation whether or not the block moves.
void* realloc(void* pointer, std::size_t size) {
  Note();
  return __libc_realloc(pointer, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
  Note();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  Note();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  Note();
  void* pointer = __libc_memalign(alignment, size);
  // On failure the caller's pointer is left untouched.
  if (pointer == nullptr) return ENOMEM;
  *result = pointer;
  return 0;
}

// Frees are not counted. Blocks from malloc, memalign and operator new all come from glibc's
// allocator, so the same release call fits each of them.
void free(void* pointer) {
  __libc_free(pointer);
}

}  // extern "C"

namespace {

// Shared by the operator new forms; the plain ones pass alignment 0. Where max_align_t is aligned
// to 16, a request for 64 goes to memalign, and 0 or 16 to malloc. A size of 0 becomes 1, since
// operator new must give a non-null pointer for it. Returns null on failure, as the nothrow forms
// need.
void* New(std::size_t size, std::size_t alignment) {
  Note();
  void* pointer = alignment > alignof(std::max_align_t) ? __libc_memalign(alignment, size)
                                                        : __libc_malloc(size ? size : 1);
  return pointer;
}

void* NewOrThrow(std::size_t size, std::size_t alignment) {
  void* pointer = New(size, alignment);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}

}  // namespace

void* operator new(std::size_t size) {
  return NewOrThrow(size, 0);
}
void* operator new[](std::size_t size) {
  return NewOrThrow(size, 0);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return New(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return New(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return NewOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return NewOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return New(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return New(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* pointer) noexcept {
  __libc_free(pointer);
}
void operator delete[](void* pointer) noexcept {
  __libc_free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
  __libc_free(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
  __libc_free(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
  __libc_free(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
  __libc_free(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept {
  __libc_free(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
  __libc_free(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
  __libc_free(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
  __libc_free(pointer);
}
