#include "scenefixture.h"

#include <sstream>
#include <system_error>

#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>
#ifndef _WIN32
#include <unistd.h>

#include <platformtest/displayseam.h>
#include <platformtest/faultseam.h>
#include <platformtest/headlessseam.h>
#endif

namespace {

const wchar_t* const ClassName = L"SceneTest";
const char* const SourceNames[] = {"light.vs", "light.ps", "color.vs", "color.ps"};

// The build copies the viewer's HLSL sources beside every executable.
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

std::wstring ErrorBox(const wchar_t* message) {
  return std::wstring(L"Error: ") + message;
}

void SceneTest::SetUp() {
#ifndef _WIN32
  platformtest::UseHeadlessWindows(1280, 1024);
  platformtest::VirtualDisplay display;
  DXGI_MODE_DESC mode = {};
  mode.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  mode.Width = 800;
  mode.Height = 600;
  mode.RefreshRate = {60, 1};
  display.modes.push_back(mode);
  platformtest::UseVirtualDisplay(display);
  platformtest::ClearFaults();
  liveAtStart = platformtest::LiveObjectCount();
#endif
  platformtest::CaptureMessageBoxes();
  platformtest::CaptureTraces();

  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = ClassName;
  RegisterClassExW(&windowClass);
  window = CreateWindowExW(0, ClassName, ClassName, WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);

  // A directory of this test's own, so that what one test removes or the
  // compiler writes never meets another's (tests run side by side).
  startDirectory = std::filesystem::current_path();
  sourceDirectory = ExecutableDirectory();
  for (int attempt = 0;; attempt++) {
    std::ostringstream name;
    name << "engine-scenetests-" << ProcessId() << "-" << attempt;
    workDirectory = std::filesystem::temp_directory_path() / name.str();
    if (std::filesystem::create_directory(workDirectory)) {
      break;
    }
    ASSERT_LT(attempt, 100) << workDirectory;
  }
  for (const char* name : SourceNames) {
    ASSERT_NO_FATAL_FAILURE(RestoreSource(name));
  }
  std::filesystem::current_path(workDirectory);
}

void SceneTest::TearDown() {
  graphics.Shutdown();
#ifndef _WIN32
  platformtest::ClearFaults();
  EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart) << "objects left by the scene";
#endif

  if (!startDirectory.empty()) {
    std::filesystem::current_path(startDirectory);
  }
  if (!workDirectory.empty()) {
    std::error_code error;
    std::filesystem::remove_all(workDirectory, error);
  }

  if (window) {
    DestroyWindow(window);
  }
  UnregisterClassW(ClassName, GetModuleHandleW(nullptr));
  platformtest::StopCapturingTraces();
  platformtest::RestoreWindowSeams();
#ifndef _WIN32
  platformtest::UseRealDisplay();
  platformtest::UseDisplayWindows();
#endif
}

std::vector<std::wstring> SceneTest::Boxes() const {
  std::vector<std::wstring> boxes;
  for (const platformtest::CapturedMessageBox& box : platformtest::CapturedMessageBoxes()) {
    if (box.caption == L"Unexpected error") {
      boxes.push_back(L"trace");
      continue;
    }
    EXPECT_EQ(box.owner, window) << "box " << boxes.size();
    EXPECT_EQ(box.style, static_cast<UINT>(MB_OK)) << "box " << boxes.size();
    boxes.push_back(box.caption + L": " + box.text);
  }
  return boxes;
}

void SceneTest::ClearCaptures() {
  platformtest::CaptureMessageBoxes();
  platformtest::CaptureTraces();
}

void SceneTest::RemoveSource(const std::string& name) {
  ASSERT_TRUE(std::filesystem::remove(name)) << name;
}

void SceneTest::RestoreSource(const std::string& name) {
  std::error_code error;
  std::filesystem::copy_file(sourceDirectory / name, workDirectory / name,
                             std::filesystem::copy_options::overwrite_existing, error);
  ASSERT_FALSE(error) << (sourceDirectory / name) << ": " << error.message();
}
