// Times the viewer's start from outside, as a user sees it: from the moment
// the process is started to the moment its window shows the floor. The
// native viewer and the Windows build under Wine are started in turn, the
// same way, on the X display of DISPLAY, and the window's pixels are read
// back with XGetImage about once a millisecond.
//
//   firstframetimer RUNS ENGINE ENGINE.EXE [PLAIN SETUP]
//
// ENGINE starts directly, ENGINE.EXE through "wine" with the environment
// given (WINEPREFIX and so on); each in the folder that holds it, beside its
// shader sources. PLAIN (plainstartup, with its SETUP file) is the plain SDL
// and Vulkan program that shows the same frame: started in each run after
// the native viewer, the same way, as the reference the viewer is held to.
// Each program is closed as a user closes it (the window manager's close
// request), so that what it keeps for its next start (a pipeline cache) is
// written, and killed only if it does not end. Every start is warm: one start of each comes first,
// uncounted, so that the programs, their libraries and the Wine prefix are
// in the page cache. Each run starts the native viewer, then the Windows
// build twice: once with no Wine program running (the wineserver stopped
// first, as when a user starts it from a desktop), and once right after,
// with the wineserver and Wine's services still running from that start
// (Wine at its fastest, the comparison that the target is held to). Prints
// each run, then the medians and their ratios. A start that shows no floor
// is tried again and counted; a run whose starts all missed is left out.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "xwindowsearch.h"

namespace {

const double TargetRatio = 0.3;
const double PlainTargetRatio = 1.15;
const double GiveUpSeconds = 60.0;
const int Tries = 3;
const char* const WindowName = "Engine";

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

void SleepMs(double ms) {
  timespec wait{0, static_cast<long>(ms * 1e6)};
  nanosleep(&wait, nullptr);
}

// A window that goes away between two requests is no error here.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

// True when a row nine tenths of the way down the window, across its middle
// half, is the lit floor's white: only a presented frame puts it there (the
// clear colour is dark blue, an unpainted window black).
bool ShowsFloor(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.width < 8 ||
      attributes.height < 8) {
    return false;
  }
  const int x = attributes.width / 4;
  const int y = attributes.height * 9 / 10;
  const int width = attributes.width / 2;
  XImage* image = XGetImage(display, window, x, y, width, 1, AllPlanes, ZPixmap);
  if (image == nullptr) {
    return false;
  }
  bool floor = true;
  for (int i = 0; i < width && floor; ++i) {
    const unsigned long pixel = XGetPixel(image, i, 0);
    const unsigned r = (pixel & image->red_mask) >> __builtin_ctzl(image->red_mask);
    const unsigned g = (pixel & image->green_mask) >> __builtin_ctzl(image->green_mask);
    const unsigned b = (pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
    floor = r >= 240 && g >= 240 && b >= 240;
  }
  XDestroyImage(image);
  return floor;
}

// In a forked child: the standard streams from in and to out, then the
// command in place of the child.
[[noreturn]] void Exec(const std::vector<std::string>& command, int in, int out) {
  if (in < 0 || out < 0) {
    _exit(127);
  }
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  std::vector<char*> argv;
  for (const std::string& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Starts the program in the folder that holds it, its output to files
// there (never a pipe: Wine's services would inherit it).
pid_t Start(const std::vector<std::string>& command, const std::string& folder) {
  const pid_t child = fork();
  if (child != 0) {
    return child;
  }
  if (chdir(folder.c_str()) != 0) {
    _exit(127);
  }
  Exec(command, open("/dev/null", O_RDONLY),
       open("firstframetimer.out", O_WRONLY | O_CREAT | O_TRUNC, 0644));
}

bool Ended(pid_t child, double seconds) {
  const double until = Now() + seconds;
  while (Now() < until) {
    if (waitpid(child, nullptr, WNOHANG) == child) {
      return true;
    }
    SleepMs(5);
  }
  return false;
}

// Runs a command to its end, its output to /dev/null.
void RunToEnd(const std::vector<std::string>& command) {
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    Exec(command, null, null);
  }
  if (child > 0) {
    waitpid(child, nullptr, 0);
  }
}

// Ends the prefix's wineserver and every Wine process with it.
void StopWine() {
  RunToEnd({"wineserver", "-k"});
  RunToEnd({"wineserver", "-w"});
}

// Asks the window to close, as a window manager's close button does.
void RequestClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

void Stop(pid_t child, Display* display, Window window) {
  if (window != 0) {
    RequestClose(display, window);
    if (Ended(child, 3.0)) {
      return;
    }
  }
  kill(child, SIGTERM);
  if (!Ended(child, 5.0)) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
}

// Milliseconds from the start to the floor in the window; negative when the
// program ended or showed nothing within GiveUpSeconds.
double TimeOneStart(Display* display, const std::vector<std::string>& command,
                    const std::string& folder) {
  const Window root = DefaultRootWindow(display);
  const double started = Now();
  const pid_t child = Start(command, folder);
  if (child < 0) {
    return -1.0;
  }
  double seen = -1.0;
  Window window = 0;
  while (Now() - started < GiveUpSeconds) {
    if (window == 0) {
      window = FindViewableWindow(display, root, WindowName, 1);
    }
    if (window != 0 && ShowsFloor(display, window)) {
      seen = Now();
      break;
    }
    if (waitpid(child, nullptr, WNOHANG) == child) {
      return -1.0;
    }
    SleepMs(1.0);
  }
  Stop(child, display, window);
  return seen < 0 ? -1.0 : (seen - started) * 1000.0;
}

// TimeOneStart, tried again up to Tries times when a start shows no floor
// (a start that loses its window to a slow X server, say); each miss is
// counted in missed. Negative when every try missed.
double TimeStart(Display* display, const std::vector<std::string>& command,
                 const std::string& folder, int& missed) {
  for (int i = 0; i < Tries; ++i) {
    const double time = TimeOneStart(display, command, folder);
    if (time >= 0) {
      return time;
    }
    ++missed;
    std::fprintf(stderr, "firstframetimer: %s showed no floor, tried again\n",
                 command.back().c_str());
  }
  return -1.0;
}

std::string Folder(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void PrintSummary(const char* name, const std::vector<double>& times) {
  std::printf("  %s: median %.1f ms, min %.1f, max %.1f over %zu starts\n", name, Median(times),
              *std::min_element(times.begin(), times.end()),
              *std::max_element(times.begin(), times.end()), times.size());
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc != 4 && argc != 6) || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: %s RUNS ENGINE ENGINE.EXE [PLAIN SETUP]\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  // Absolute, since each program starts in its own folder.
  char* nativePath = realpath(argv[2], nullptr);
  char* windowsPath = realpath(argv[3], nullptr);
  if (nativePath == nullptr || windowsPath == nullptr) {
    std::fprintf(stderr, "firstframetimer: no %s\n", nativePath == nullptr ? argv[2] : argv[3]);
    return 2;
  }
  const std::string native = nativePath;
  const std::string windows = windowsPath;
  std::free(nativePath);
  std::free(windowsPath);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "firstframetimer: cannot open the X display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);

  const std::vector<std::string> nativeCommand = {native};
  const std::vector<std::string> wineCommand = {"wine", windows};
  std::vector<std::string> plainCommand;
  std::string plainFolder;
  if (argc == 6) {
    char* plainPath = realpath(argv[4], nullptr);
    char* setupPath = realpath(argv[5], nullptr);
    if (plainPath == nullptr || setupPath == nullptr) {
      std::fprintf(stderr, "firstframetimer: no %s\n", plainPath == nullptr ? argv[4] : argv[5]);
      return 2;
    }
    plainCommand = {plainPath, setupPath};
    plainFolder = Folder(plainPath);
    std::free(plainPath);
    std::free(setupPath);
  }
  const bool withPlain = !plainCommand.empty();
  // One start of each first, not counted: it brings both programs and their
  // libraries into the page cache, as for a user who has run them before.
  int missed = 0;
  TimeStart(display, nativeCommand, Folder(native), missed);
  TimeStart(display, wineCommand, Folder(windows), missed);
  if (withPlain) TimeStart(display, plainCommand, plainFolder, missed);

  std::vector<double> nativeTimes, coldTimes, wineTimes, plainTimes;
  std::printf("start-up, process start to the floor in the window (%d runs):\n", runs);
  for (int i = 0; i < runs; ++i) {
    const double n = TimeStart(display, nativeCommand, Folder(native), missed);
    const double p = withPlain ? TimeStart(display, plainCommand, plainFolder, missed) : 0.0;
    StopWine();
    const double c = TimeStart(display, wineCommand, Folder(windows), missed);
    const double w = TimeStart(display, wineCommand, Folder(windows), missed);
    if (n < 0 || c < 0 || w < 0 || p < 0) {
      std::printf("  run %2d: no floor after %d tries of one of its starts, not counted\n", i + 1,
                  Tries);
      std::fflush(stdout);
      continue;
    }
    std::printf(
        "  run %2d: native %7.1f ms, Wine %7.1f ms, Wine with no Wine program running %7.1f ms",
        i + 1, n, w, c);
    if (withPlain) std::printf(", plain SDL + Vulkan %7.1f ms", p);
    std::printf("\n");
    std::fflush(stdout);
    plainTimes.push_back(p);
    nativeTimes.push_back(n);
    coldTimes.push_back(c);
    wineTimes.push_back(w);
  }
  std::printf("  starts that showed no floor and were tried again: %d\n", missed);
  XCloseDisplay(display);
  if (nativeTimes.empty()) {
    // Every figure still gets its line, so that a reader sees what is missing.
    std::printf(
        "  native: no run counted\n  Wine: no run counted\n"
        "  Wine, no Wine program running: no run counted\n");
    std::printf(
        "start-up, Wine with no Wine program running: native missing, Wine missing, "
        "ratio missing\n");
    std::printf("start-up: native missing, Wine missing, ratio missing (target <= %.1f)\n",
                TargetRatio);
    if (withPlain) {
      std::printf(
          "start-up against plain SDL + Vulkan: native missing, plain missing, ratio missing "
          "(target <= %.2f)\n",
          PlainTargetRatio);
    }
    return 1;
  }
  PrintSummary("native", nativeTimes);
  PrintSummary("Wine", wineTimes);
  PrintSummary("Wine, no Wine program running", coldTimes);
  if (withPlain) PrintSummary("plain SDL + Vulkan", plainTimes);
  std::printf(
      "start-up, Wine with no Wine program running: native %.1f ms, Wine %.1f ms, "
      "ratio %.2f\n",
      Median(nativeTimes), Median(coldTimes), Median(nativeTimes) / Median(coldTimes));
  const double ratio = Median(nativeTimes) / Median(wineTimes);
  std::printf("start-up: native %.1f ms, Wine %.1f ms, ratio %.2f (target <= %.1f)\n",
              Median(nativeTimes), Median(wineTimes), ratio, TargetRatio);
  if (withPlain) {
    std::printf(
        "start-up against plain SDL + Vulkan: native %.1f ms, plain %.1f ms, ratio %.2f (target "
        "<= %.2f)\n",
        Median(nativeTimes), Median(plainTimes), Median(nativeTimes) / Median(plainTimes),
        PlainTargetRatio);
  }
  return 0;
}
