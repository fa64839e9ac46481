#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

// What the scene and camera doubles do and what they saw: one log of their
// calls in order, and the answers the test wants from them.
namespace scenetest {

struct SceneScript {
  std::vector<std::string> log;

  // Initialize calls (1 = the first) that fail; with a message, each shows
  // it in a box owned by the window before it returns, as the scene does.
  std::set<int> failingInitializes;
  std::wstring failureMessage;
  // The frame (1 = the first) that returns false; a guard so that a loop
  // that fails to stop ends the test instead of hanging it.
  int lastFrame = 50;
  // Runs inside each frame, given its number.
  std::function<void(int)> onFrame;

  HWND window = nullptr;
  int initializeCalls = 0;
  // Initialize calls made while an earlier one had not yet returned.
  int nestedInitializes = 0;
  bool initializing = false;
  int frameCalls = 0;
  bool windowAliveAtShutdown = false;
  int counterQueriesAtFirstFrame = -1;
};

SceneScript& Scene();
void ResetScene();

// The log's spelling of a call: "Walk(-0.100000001)".
std::string Call(const char* name);
std::string Call(const char* name, float value);
std::string Call(const char* name, float x, float y, float z);
std::string Call(const char* name, int a, int b);

}  // namespace scenetest
