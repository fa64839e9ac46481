// The viewer's frame measured against the same frame in plain Vulkan, the
// heap allocations a steady-state frame makes, and resident memory over
// many frames and many rebuilds. Prints each figure with its target.
//
//   engine_bench [--quick] [--frame-only] [--windowed] [--validation]
//                [--profile viewer|plain [--frames N]] [Google Benchmark flags]
//   engine_bench --write-plain-setup FILE
//
// --quick runs a tenth of the frames and rebuilds; --frame-only measures the
// frame cost alone; --windowed counts the allocations of the viewer's loop
// in a window on the X display (DISPLAY) instead of everything else. --validation leaves the
// Vulkan validation layer that the viewer's debug device asks for in place;
// by default it is kept out so that both programs run on the bare driver.
// --profile runs N frames (10000) of one program alone after the set-up,
// for a profiler to see (callgrind's --toggle-collect=GraphicsClass::Frame()
// or PlainVulkan::Frame(), perf), and prints their CPU time, user and kernel;
// with --windowed, the viewer's in a window. --write-plain-setup writes what
// the plain program draws (the SPIR-V, the viewer's vertices, indices and
// constants) to FILE, for the start-up benchmark's plain program.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <d3dx11async.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <platformtest/deviceseam.h>
#include <platformtest/displayseam.h>

#include "allocationcounter.h"
#include "benchscene.h"
#include "drawinputs.h"
#include "plainvulkan.h"

namespace {

const int Width = 800;
const int Height = 600;

struct Options {
  bool quick = false;
  bool frameOnly = false;
  bool windowed = false;
  bool validation = false;
  std::string profile;  // "viewer" or "plain": that program's frames alone
  long profileFrames = 10000;
  std::string plainSetupFile;  // --write-plain-setup
};

// Google Benchmark's medians, by benchmark name.
class MedianReporter : public benchmark::ConsoleReporter {
public:
  // Plain text: the figures often go to a file.
  MedianReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        cpuMedians[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
  std::map<std::string, double> cpuMedians;
};

std::vector<std::uint32_t> Compile(const wchar_t* file, const char* entry, const char* profile) {
  ID3D10Blob* code = nullptr;
  ID3D10Blob* messages = nullptr;
  HRESULT hr =
      D3DX11CompileFromFileW(file, nullptr, nullptr, entry, profile, D3D10_SHADER_ENABLE_STRICTNESS,
                             0, nullptr, &code, &messages, nullptr);
  if (messages != nullptr) messages->Release();
  std::vector<std::uint32_t> words;
  if (SUCCEEDED(hr)) {
    words.resize(code->GetBufferSize() / sizeof(std::uint32_t));
    std::memcpy(words.data(), code->GetBufferPointer(), words.size() * sizeof(std::uint32_t));
    code->Release();
  }
  return words;
}

// Kilobytes of one /proc/self/status line ("VmRSS", "VmHWM").
long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0) {
      return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
  }
  return -1;
}

// Kilobytes the program holds from malloc, all arenas together: what
// resident memory would be without the allocator's free space.
long HeapInUseKb() {
  return static_cast<long>(mallinfo2().uordblks / 1024);
}

// Starts VmHWM again from the current resident size.
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

double Mib(long kb) {
  return kb / 1024.0;
}

bool Frames(BenchScene& scene, long count) {
  for (long i = 0; i < count; ++i) {
    if (!scene.Frame()) return false;
  }
  return true;
}

bool Frames(PlainVulkan& plain, long count) {
  for (long i = 0; i < count; ++i) {
    if (!plain.Frame()) return false;
  }
  return true;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "engine_bench: %s\n", what.c_str());
  return 1;
}

// Runs frames of one program alone and prints the calling thread's CPU time
// and minor page faults per frame. Never inlined, so that a profiler can
// collect these frames alone (callgrind's --toggle-collect='*Profile<*').
template <typename Frame>
[[gnu::noinline]] int Profile(const std::string& who, long frames, Frame frame) {
  rusage before{}, after{};
  timespec start{}, end{};
  getrusage(RUSAGE_THREAD, &before);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  for (long i = 0; i < frames; ++i) {
    if (!frame()) return Fail("a frame failed");
  }
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  getrusage(RUSAGE_THREAD, &after);
  const double us = (end.tv_sec - start.tv_sec) * 1e6 + (end.tv_nsec - start.tv_nsec) / 1e3;
  auto spent = [](const timeval& from, const timeval& to) {
    return (to.tv_sec - from.tv_sec) * 1e6 + (to.tv_usec - from.tv_usec);
  };
  const double perFrame = frames > 0 ? 1.0 / frames : 0.0;
  // The kernel's share is the waits and wake-ups; the rest is user code.
  std::printf(
      "%s alone: %ld frames, CPU time of the calling thread %.1f us per frame (user %.1f, "
      "kernel %.1f), %.3f page faults per frame\n",
      who.c_str(), frames, us * perFrame, spent(before.ru_utime, after.ru_utime) * perFrame,
      spent(before.ru_stime, after.ru_stime) * perFrame,
      double(after.ru_minflt - before.ru_minflt) * perFrame);
  return 0;
}

// Allocations per frame: the program's own (system code and platform) and
// everyone else's (the driver, the window system's libraries).
struct AllocationsPerFrame {
  double own = 0;
  double others = 0;
};

// Counts the allocations of frames made by run; prints them by module, and
// the program's own by function.
template <typename Run>
AllocationsPerFrame CountAllocations(const char* who, long frames, Run run) {
  allocationcounter::Start();
  const bool ran = run(frames);
  allocationcounter::Stop();
  if (!ran) {
    std::printf("%s: a frame failed while counting\n", who);
  }
  long own = 0, others = 0;
  std::string modules;
  for (const allocationcounter::ModuleCount& count : allocationcounter::ByModule()) {
    (allocationcounter::IsOwnModule(count.module) ? own : others) += count.allocations;
    modules += " " + count.module + ":" + std::to_string(count.allocations);
  }
  std::printf("%s: %ld allocations in %ld frames (%s )\n", who, own + others, frames,
              modules.c_str());
  for (const allocationcounter::ModuleCount& caller : allocationcounter::OwnCallers()) {
    std::printf("    %8ld  %s\n", caller.allocations, caller.module.c_str());
  }
  int shown = 0;
  for (const allocationcounter::ModuleCount& entry : allocationcounter::LibraryEntries()) {
    if (shown++ == 6) break;
    std::printf("    %8ld  in libraries called from %s\n", entry.allocations, entry.module.c_str());
  }
  return {static_cast<double>(own) / frames, static_cast<double>(others) / frames};
}

// --windowed --profile viewer: the viewer's frames in a window, after its
// first, for a profiler.
int ProfileWindowed(BenchScene& scene, long frames) {
  std::string error;
  if (!scene.Start(Width, Height, true, &error)) return Fail(error);
  if (!scene.Pass()) return Fail("the viewer's first frame failed");
  const int status = Profile("viewer in a window", frames, [&scene] { return scene.Pass(); });
  scene.Stop();
  return status;
}

// What the plain program draws: what the viewer's last frame drew, its
// buffers' contents read back, and its programs compiled from the same
// sources.
bool PlainSetup(PlainVulkan::Setup* setup, std::string* error) {
  DrawInputs inputs;
  if (!ReadDrawInputs(platformtest::LastCreatedDevice(), 2, &inputs)) {
    *error = "could not read the viewer's draw inputs";
    return false;
  }
  setup->width = Width;
  setup->height = Height;
  setup->vertexCode = Compile(L"light.vs", "LightVertexShader", "vs_5_0");
  setup->pixelCode = Compile(L"light.ps", "LightPixelShader", "ps_5_0");
  if (setup->vertexCode.empty() || setup->pixelCode.empty()) {
    *error = "shader compile failed";
    return false;
  }
  setup->vertices = inputs.vertices;
  setup->vertexStride = inputs.vertexStride;
  setup->indices = inputs.indices;
  setup->uniforms = inputs.vertexConstants;
  const float sky[4] = {0.0f, 0.0f, 0.5f, 1.0f};
  std::memcpy(setup->clearColor, sky, sizeof(sky));
  return true;
}

// A pass of a plain SDL program's loop: its events, then a frame.
bool PlainPass(PlainVulkan& plain) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  return plain.Frame();
}

// Google Benchmark's flags: the defaults, then the caller's.
struct BenchmarkFlags {
  std::vector<std::string> flags;
  std::vector<char*> argv;
  BenchmarkFlags(const std::vector<char*>& arguments, bool quick) {
    flags = {"--benchmark_repetitions=15", "--benchmark_enable_random_interleaving=true",
             "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.2"};
    if (quick) flags.push_back("--benchmark_repetitions=5");
    argv = {arguments[0]};
    for (std::string& flag : flags) argv.push_back(flag.data());
    for (std::size_t i = 1; i < arguments.size(); ++i) argv.push_back(arguments[i]);
    int argc = static_cast<int>(argv.size());
    benchmark::Initialize(&argc, argv.data());
  }
};

// The viewer's loop in a window against a plain SDL and Vulkan program
// presenting the same frame to a window of its own beside it, through the
// same WSI and present mode: each pass's calling-thread CPU time and wall
// time, then the allocations per frame of both.
int CountWindowed(BenchScene& scene, const std::vector<char*>& arguments, bool quick) {
  std::string error;
  if (!scene.Start(Width, Height, true, &error)) return Fail(error);
  if (!scene.Pass()) return Fail("the viewer's first frame failed");
  PlainVulkan::Setup setup;
  if (!PlainSetup(&setup, &error)) return Fail(error);
  // Beside the viewer's window (at the screen's left), not over it.
  SDL_Window* window = SDL_CreateWindow("plain Vulkan", Width + 40, 0, Width, Height,
                                        SDL_WINDOW_VULKAN | SDL_WINDOW_SHOWN);
  if (window == nullptr) return Fail(std::string("SDL_CreateWindow: ") + SDL_GetError());
  setup.window = window;
  auto* plain = new PlainVulkan;
  if (!plain->Create(setup, &error)) return Fail("plain Vulkan in a window: " + error);
  // Warmed up as the headless count is.
  for (int i = 0; i < 5000; ++i) {
    if (!scene.Pass() || !PlainPass(*plain)) return Fail("a frame failed");
  }

  BenchmarkFlags flags(arguments, quick);
  benchmark::RegisterBenchmark("window/viewer",
                               [&scene, plain](benchmark::State& state) {
                                 for (auto _ : state) {
                                   state.PauseTiming();
                                   const bool other = PlainPass(*plain);
                                   state.ResumeTiming();
                                   if (!scene.Pass() || !other)
                                     state.SkipWithError("a frame failed");
                                 }
                               })
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("window/plain_vulkan",
                               [&scene, plain](benchmark::State& state) {
                                 for (auto _ : state) {
                                   state.PauseTiming();
                                   const bool other = scene.Pass();
                                   state.ResumeTiming();
                                   if (!PlainPass(*plain) || !other)
                                     state.SkipWithError("a frame failed");
                                 }
                               })
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const long frames = 1000;
  const AllocationsPerFrame viewer =
      CountAllocations("viewer in a window", frames, [&scene](long n) {
        for (long i = 0; i < n; ++i) {
          if (!scene.Pass()) return false;
        }
        return true;
      });
  const AllocationsPerFrame plainCount =
      CountAllocations("plain Vulkan in a window", frames, [plain](long n) {
        for (long i = 0; i < n; ++i) {
          if (!PlainPass(*plain)) return false;
        }
        return true;
      });
  delete plain;
  SDL_DestroyWindow(window);
  scene.Stop();

  const double viewerUs = reporter.medians["window/viewer"];
  const double plainUs = reporter.medians["window/plain_vulkan"];
  const double viewerCpuUs = reporter.cpuMedians["window/viewer"];
  const double plainCpuUs = reporter.cpuMedians["window/plain_vulkan"];
  std::printf("\n");
  std::printf(
      "windowed frame CPU time of the calling thread: viewer %.1f us, plain Vulkan %.1f us, "
      "ratio %.3f (target <= 1.10)\n",
      viewerCpuUs, plainCpuUs, plainCpuUs > 0 ? viewerCpuUs / plainCpuUs : 0.0);
  std::printf(
      "windowed frame wall time: viewer %.1f us, plain Vulkan %.1f us, ratio %.3f (target <= "
      "1.05)\n",
      viewerUs, plainUs, plainUs > 0 ? viewerUs / plainUs : 0.0);
  std::printf(
      "allocations per frame in a window: viewer %.3f (target 0); driver and window system %.2f "
      "under the viewer, %.2f under plain Vulkan\n",
      viewer.own, viewer.others, plainCount.others);
  return 0;
}

void PrintFrameCost(double viewerUs, double plainUs, double viewerCpuUs, double plainCpuUs) {
  std::printf("frame cost: viewer %.1f us, plain Vulkan %.1f us, ratio %.3f (target <= 1.05)\n",
              viewerUs, plainUs, plainUs > 0 ? viewerUs / plainUs : 0.0);
  // On a machine with a GPU this, not the rasterising, is the frame.
  std::printf(
      "frame CPU time of the calling thread: viewer %.1f us, plain Vulkan %.1f us, ratio %.3f "
      "(target <= 1.10)\n",
      viewerCpuUs, plainCpuUs, plainCpuUs > 0 ? viewerCpuUs / plainCpuUs : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  // Each figure as soon as it is there, also into a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Options options;
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      options.quick = true;
    } else if (std::strcmp(argv[i], "--windowed") == 0) {
      options.windowed = true;
    } else if (std::strcmp(argv[i], "--frame-only") == 0) {
      options.frameOnly = true;
    } else if (std::strcmp(argv[i], "--validation") == 0) {
      options.validation = true;
    } else if (std::strcmp(argv[i], "--profile") == 0 && i + 1 < argc) {
      options.profile = argv[++i];
      if (options.profile != "viewer" && options.profile != "plain") {
        return Fail("--profile takes viewer or plain");
      }
    } else if (std::strcmp(argv[i], "--write-plain-setup") == 0 && i + 1 < argc) {
      options.plainSetupFile = argv[++i];
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      options.profileFrames = std::atol(argv[++i]);
    } else {
      arguments.push_back(argv[i]);
    }
  }
  if (!options.validation) {
    // Before any Vulkan call: the loader reads it when it builds an instance.
    setenv("VK_LOADER_LAYERS_DISABLE", "VK_LAYER_KHRONOS_validation", 1);
  }
  // A file named relative to where the program was started.
  if (!options.plainSetupFile.empty()) {
    options.plainSetupFile = std::filesystem::absolute(options.plainSetupFile).string();
  }
  // The viewer compiles its shader sources from the working directory; the
  // build copies them beside the executable.
  std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe").parent_path());

  const long scale = options.quick ? 10 : 1;
  const long steadyFrames = 100000 / scale;
  const long rebuilds = 1000 / scale;

  std::string error;
  BenchScene scene;
  if (options.windowed) {
    return options.profile == "viewer" ? ProfileWindowed(scene, options.profileFrames)
                                       : CountWindowed(scene, arguments, options.quick);
  }
  if (!scene.Start(Width, Height, false, &error)) return Fail(error);
  if (!scene.Frame()) return Fail("the viewer's first frame failed");

  PlainVulkan::Setup setup;
  if (!PlainSetup(&setup, &error)) return Fail(error);
  if (!options.plainSetupFile.empty()) {
    return PlainVulkan::Save(setup, options.plainSetupFile)
               ? 0
               : Fail("could not write " + options.plainSetupFile);
  }
  auto* plain = new PlainVulkan;
  if (!plain->Create(setup, &error)) return Fail("plain Vulkan: " + error);

  std::printf("device: %s, %d x %d, %ld cores, validation layer %s\n", plain->DeviceName().c_str(),
              Width, Height, sysconf(_SC_NPROCESSORS_ONLN),
              options.validation ? "allowed" : "kept out");

  // Both programs draw the same picture.
  platformtest::KeepPresentedFrames(true);
  platformtest::PresentedFrame viewerFrame;
  const bool shown =
      scene.Frame() && platformtest::LastPresentedFrame(scene.Window(), &viewerFrame);
  platformtest::KeepPresentedFrames(false);
  std::vector<std::uint32_t> plainPixels;
  if (!shown || !plain->Frame() || !plain->ReadPixels(&plainPixels) ||
      plainPixels.size() != viewerFrame.pixels.size()) {
    return Fail("could not compare the two pictures");
  }
  long differ = 0;
  for (std::size_t i = 0; i < plainPixels.size(); ++i) {
    differ += plainPixels[i] != viewerFrame.pixels[i] ? 1 : 0;
  }
  const long sky0 =
      static_cast<long>(std::count(plainPixels.begin(), plainPixels.end(), plainPixels[0]));
  std::printf("same picture: %ld of %zu pixels differ (%ld are sky)\n", differ, plainPixels.size(),
              sky0);

  if (options.profile == "viewer") {
    const int status = Profile("viewer", options.profileFrames, [&scene] { return scene.Frame(); });
    delete plain;
    return status;
  }
  if (options.profile == "plain") {
    const int status =
        Profile("plain Vulkan", options.profileFrames, [plain] { return plain->Frame(); });
    delete plain;
    return status;
  }

  // 1. Frame cost.
  BenchmarkFlags flags(arguments, options.quick);

  // Each timed frame follows an untimed frame of the other program, so that
  // both meet the same machine: it is shared, and its load drifts faster
  // than repetitions can follow.
  benchmark::RegisterBenchmark("frame/viewer",
                               [&scene, plain](benchmark::State& state) {
                                 for (auto _ : state) {
                                   state.PauseTiming();
                                   const bool other = plain->Frame();
                                   state.ResumeTiming();
                                   if (!scene.Frame() || !other)
                                     state.SkipWithError("a frame failed");
                                 }
                               })
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("frame/plain_vulkan",
                               [&scene, plain](benchmark::State& state) {
                                 for (auto _ : state) {
                                   state.PauseTiming();
                                   const bool other = scene.Frame();
                                   state.ResumeTiming();
                                   if (!plain->Frame() || !other)
                                     state.SkipWithError("a frame failed");
                                 }
                               })
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double viewerUs = reporter.medians["frame/viewer"];
  const double plainUs = reporter.medians["frame/plain_vulkan"];
  // The rest of a frame's time is the driver's rendering threads and the wait.
  const double viewerCpuUs = reporter.cpuMedians["frame/viewer"];
  const double plainCpuUs = reporter.cpuMedians["frame/plain_vulkan"];
  if (options.frameOnly) {
    delete plain;
    PrintFrameCost(viewerUs, plainUs, viewerCpuUs, plainCpuUs);
    return 0;
  }

  // 2. Allocations per steady-state frame.
  // Steady state: enough frames first for the upload memory that the
  // discard-maps are carved from to have grown to what it cycles through.
  const long countedFrames = 1000;
  Frames(scene, 5000);
  Frames(*plain, 500);
  const AllocationsPerFrame viewerAllocations =
      CountAllocations("viewer", countedFrames, [&scene](long n) { return Frames(scene, n); });
  const AllocationsPerFrame plainAllocations = CountAllocations(
      "plain Vulkan", countedFrames, [plain](long n) { return Frames(*plain, n); });
  delete plain;

  // 3. Memory: the viewer alone from here on, after enough frames to have
  // cycled through the upload memory of the discard-maps.
  Frames(scene, 5000);
  ResetPeak();
  Frames(scene, 1000);
  const long steadyPeak = StatusKb("VmHWM");
  const long steadyResident = StatusKb("VmRSS");
  // Resident memory along the way: growth that keeps on shows as a slope.
  std::string frameSamples;
  for (int part = 0; part < 10; ++part) {
    if (!Frames(scene, steadyFrames / 10)) return Fail("a frame failed");
    frameSamples += " " + std::to_string(StatusKb("VmRSS") - steadyResident);
  }
  const long afterFrames = StatusKb("VmRSS");

  // The heap's arenas grow once, within the first hundred or two rebuilds,
  // to what the shader compiler's and the driver's passing allocations
  // need around the long-lived ones; the warm-up gets past that.
  for (long i = 0; i < rebuilds / 5; ++i) {
    if (!scene.Rebuild(i % 2 ? 640 : Width, i % 2 ? 480 : Height, &error)) return Fail(error);
    scene.Frame();
  }
  const long beforeRebuilds = StatusKb("VmRSS");
  const long heapBeforeRebuilds = HeapInUseKb();
  std::string rebuildSamples;
  std::vector<long> tenths;  // growth within each tenth
  long lastSample = 0;
  for (long i = 0; i < rebuilds; ++i) {
    if (!scene.Rebuild(i % 2 ? 640 : Width, i % 2 ? 480 : Height, &error)) return Fail(error);
    scene.Frame();
    if ((i + 1) % (rebuilds / 10) == 0) {
      const long grown = StatusKb("VmRSS") - beforeRebuilds;
      tenths.push_back(grown - lastSample);
      lastSample = grown;
      rebuildSamples += " " + std::to_string(grown);
    }
  }
  const long afterRebuilds = StatusKb("VmRSS");
  const long heapAfterRebuilds = HeapInUseKb();
  scene.Stop();

  std::printf("\n");
  PrintFrameCost(viewerUs, plainUs, viewerCpuUs, plainCpuUs);
  std::printf(
      "allocations per frame: viewer %.3f (target 0); driver %.2f under the viewer, %.2f "
      "under plain Vulkan\n",
      viewerAllocations.own, viewerAllocations.others, plainAllocations.others);
  std::printf("resident memory at steady state: peak %.1f MiB, now %.1f MiB\n", Mib(steadyPeak),
              Mib(steadyResident));
  std::printf("memory growth after %ld frames: %ld KiB (target < 1024 KiB); each tenth:%s KiB\n",
              steadyFrames, afterFrames - steadyResident, frameSamples.c_str());
  // The allocator may still give a thread an arena of its own now and then,
  // a step within one tenth with level memory after it. A leak grows in
  // every tenth: the median tenth's growth, over the ten of them, shows it
  // whatever the steps, as the heap in use does.
  std::vector<long> sorted = tenths;
  std::sort(sorted.begin(), sorted.end());
  const long pace =
      sorted.empty() ? 0 : (sorted[sorted.size() / 2] + sorted[(sorted.size() - 1) / 2]) / 2;
  std::string steps;
  for (std::size_t t = 0; t < tenths.size(); ++t) {
    if (tenths[t] - pace > 256 / 10) {
      steps += " +" + std::to_string(tenths[t]) + " in tenth " + std::to_string(t + 1);
    }
  }
  std::printf(
      "memory growth over %ld rebuilds: resident at the median tenth's pace %ld KiB (target <= 256 "
      "KiB), heap in use %+ld KiB (target <= 256 KiB); in all %ld KiB, steps:%s; each tenth:%s "
      "KiB\n",
      rebuilds, pace * 10, heapAfterRebuilds - heapBeforeRebuilds, afterRebuilds - beforeRebuilds,
      steps.empty() ? " none" : steps.c_str(), rebuildSamples.c_str());
  return 0;
}
