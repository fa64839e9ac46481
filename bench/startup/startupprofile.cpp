// Where the native viewer's start-up goes, measured inside the process: the
// viewer's own application object starts on the X display of DISPLAY, with
// a real window, and runs until its first frame is presented. The fault
// seam's record times each platform call; a failed map in the second frame
// ends the loop right after the first one.
//
//   startupprofile [STARTS]
//
// Each start is a fresh process (this program again, told when it was
// launched), so that the time before main and the Vulkan instances made on
// first use are part of it. Prints the median of each part over STARTS
// (default 10) starts.
//
// The first Vulkan call of a process loads the Vulkan loader's drivers (all
// of those installed, whichever device is used). The viewer's main has that
// and the instance done on a thread while the window opens, and so does
// this program; what the first discovery and device still wait for of it
// shows on the instances' line.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

#include <applicationclass.h>
#include <d3d11.h>
#include <dxgi.h>
#include <platformtest/compilerseam.h>
#include <platformtest/displayseam.h>
#include <platformtest/faultseam.h>
#include <platformtest/traceseam.h>
#include <platformtest/validationseam.h>
#include <platformtest/windowseam.h>

#include "calltimeline.h"
#include "stats.h"

extern char** environ;

namespace {

using Clock = CallTimeline::Clock;

const char* const Map = "ID3D11DeviceContext::Map";
const char* const LaunchedAt = "--launched-at";

const char* const DiscoveryCalls[] = {"CreateDXGIFactory", "IDXGIFactory::EnumAdapters",
                                      "IDXGIAdapter::EnumOutputs",
                                      "IDXGIOutput::GetDisplayModeList", "IDXGIAdapter::GetDesc"};
const char* const ShaderObjectCalls[] = {"ID3D11Device::CreateVertexShader",
                                         "ID3D11Device::CreatePixelShader",
                                         "ID3D11Device::CreateInputLayout"};

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

void Figure(const std::string& name, double ms) {
  std::printf("%s\t%.3f\n", name.c_str(), ms);
}

// What creating the discovery objects and a device costs once the process
// has its Vulkan instances: the same calls as the Direct3D object makes.
bool TimeLaterCreation(double* discoveryMs, double* deviceMs) {
  const Clock::time_point begin = Clock::now();
  IDXGIFactory* factory = nullptr;
  IDXGIAdapter* adapter = nullptr;
  if (FAILED(CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory))) ||
      FAILED(factory->EnumAdapters(0, &adapter))) {
    if (factory) factory->Release();
    return false;
  }
  const Clock::time_point discovered = Clock::now();
  D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  const HRESULT made =
      D3D11CreateDevice(adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr, D3D11_CREATE_DEVICE_DEBUG,
                        &level, 1, D3D11_SDK_VERSION, &device, nullptr, &context);
  const Clock::time_point created = Clock::now();
  if (context) context->Release();
  if (device) device->Release();
  adapter->Release();
  factory->Release();
  *discoveryMs = Milliseconds(discovered - begin);
  *deviceMs = Milliseconds(created - discovered);
  return SUCCEEDED(made);
}

// One start, in this process; prints "part<TAB>milliseconds" lines.
int ProfileOneStart(long long launchedNs) {
  const long long mainNs = NowNs();
  // As the viewer's main does: the compiler program and the Vulkan instance
  // get ready while the window opens.
  platformtest::StartCompilerAhead();
  platformtest::StartVulkanAhead();
  const long long driversNs = NowNs();
  // The failed map's trace and its box go to the seams, not the screen.
  platformtest::CaptureMessageBoxes();
  platformtest::CaptureDebugOutput();
  platformtest::RecordCalls();
  platformtest::FailCall(Map, E_FAIL, 3);
  const long presentsBefore = platformtest::PresentCount();

  ApplicationClass application;
  const Clock::time_point begin = Clock::now();
  const bool started = application.Initialize();
  const Clock::time_point initialized = Clock::now();
  if (started) {
    application.Run();
  }
  const Clock::time_point ran = Clock::now();
  const long presents = platformtest::PresentCount() - presentsBefore;
  const CallTimeline start(begin, initialized);
  const CallTimeline frame(initialized, ran);
  application.Shutdown();
  if (!started || presents != 1) {
    std::fprintf(stderr, "startupprofile: the viewer started %s and presented %ld frames\n",
                 started ? "well" : "badly", presents);
    return 1;
  }
  platformtest::ClearFaults();

  double laterDiscovery = 0.0, laterDevice = 0.0;
  if (!TimeLaterCreation(&laterDiscovery, &laterDevice)) {
    std::fprintf(stderr, "startupprofile: a later device could not be made\n");
    return 1;
  }

  const double beforeMain = (mainNs - launchedNs) / 1e6;
  const double drivers = (driversNs - mainNs) / 1e6;
  const double window =
      Milliseconds(begin.time_since_epoch()) - driversNs / 1e6 + start.BeforeFirstCallMs();
  const Clock::time_point firstMap = frame.NthCall(Map, 1);
  const Clock::time_point secondFrame = frame.NthCall(Map, 3);
  const double toFirstMap = Milliseconds(firstMap - initialized);
  const double drawAndPresent = Milliseconds(secondFrame - firstMap);

  Figure("process start to main (exec, libraries)", beforeMain);
  Figure("starting the Vulkan loader, drivers and instance on a thread", drivers);
  Figure("to the first DXGI call (SDL and the window)", window);
  for (const CallTimeline::Operation& operation : start.Operations()) {
    Figure(operation.name + " x" + std::to_string(operation.calls), operation.ms);
  }
  Figure("first frame: clear, camera and matrices", toFirstMap);
  Figure("first frame: constant buffers, draw, present", drawAndPresent);

  double discovery = 0.0;
  for (const char* name : DiscoveryCalls) {
    discovery += start.Ms(name);
  }
  const double device = start.Ms("D3D11CreateDevice");
  double shaderObjects = 0.0;
  for (const char* name : ShaderObjectCalls) {
    shaderObjects += start.Ms(name);
  }
  // The compile call reads the source, then the compiler program compiles.
  const double compiles = start.Ms("D3DX11CompileFromFileW") + start.Ms("CompilerProcess::Compile");
  const double firstFrame = toFirstMap + drawAndPresent;
  const double total =
      beforeMain + drivers + window + start.TotalMs() - start.BeforeFirstCallMs() + firstFrame;
  const double instances = (discovery - laterDiscovery) + (device - laterDevice);
  Figure("group: starting the Vulkan thread", drivers);
  Figure(
      "group: Vulkan loader, drivers and instance, as waited for (first discovery and device "
      "less later ones)",
      instances);
  Figure("group: Vulkan device (a later D3D11CreateDevice)", laterDevice);
  Figure("group: HLSL compiles (D3DX11CompileFromFileW)", compiles);
  Figure("group: shader objects and input layouts", shaderObjects);
  Figure("group: first frame (pipelines, swap chain, present)", firstFrame);
  Figure("group: the rest (before main, SDL and the window, buffers and states)",
         total - drivers - instances - laterDevice - compiles - shaderObjects - firstFrame);
  Figure("group: total, process start to the first present", total);
  return 0;
}

// Starts this program once more and reads its figures.
bool RunOneStart(const char* self, std::vector<std::pair<std::string, double>>* figures) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  const std::string launched = std::to_string(NowNs());
  char* argv[] = {const_cast<char*>(self), const_cast<char*>(LaunchedAt),
                  const_cast<char*>(launched.c_str()), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return false;
  }
  FILE* output = fdopen(pipeEnds[0], "r");
  char line[512];
  while (output != nullptr && std::fgets(line, sizeof line, output) != nullptr) {
    char* tab = std::strrchr(line, '\t');
    if (tab != nullptr) {
      *tab = '\0';
      figures->emplace_back(line, std::atof(tab + 1));
    }
  }
  if (output != nullptr) std::fclose(output);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], LaunchedAt) == 0) {
    return ProfileOneStart(std::atoll(argv[2]));
  }
  const int starts = argc > 1 ? std::atoi(argv[1]) : 10;
  if (starts < 1) {
    std::fprintf(stderr, "usage: %s [STARTS]\n", argv[0]);
    return 2;
  }
  // One start first, not counted, for the page cache.
  std::vector<std::pair<std::string, double>> warmUp;
  if (!RunOneStart("/proc/self/exe", &warmUp)) {
    std::fprintf(stderr, "startupprofile: the viewer did not start\n");
    return 1;
  }
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> values;
  for (int i = 0; i < starts; ++i) {
    std::vector<std::pair<std::string, double>> figures;
    if (!RunOneStart("/proc/self/exe", &figures)) {
      std::fprintf(stderr, "startupprofile: start %d failed\n", i + 1);
      return 1;
    }
    for (const auto& figure : figures) {
      if (values.find(figure.first) == values.end()) {
        order.push_back(figure.first);
      }
      values[figure.first].push_back(figure.second);
    }
  }
  std::printf("native start-up inside the process, median of %d starts (ms):\n", starts);
  for (const std::string& name : order) {
    std::printf("  %8.1f  %s\n", Median(values[name]), name.c_str());
  }
  return 0;
}
