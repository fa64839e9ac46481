/*
 * Holds the one script that tests and doubles share, and spells calls as text so that logged and
 * expected calls compare as strings. ResetScene assigns defaults to the same object, so references
 * from Scene() stay valid while hooks and the window handle are cleared.
 */
#include "scenescript.h"

#include <cstdio>

namespace scenetest {

SceneScript& Scene() {
  static SceneScript script;
  return script;
}

void ResetScene() {
  Scene() = SceneScript();
}

std::string Call(const char* name) {
  return std::string(name) + "()";
}

// Nine significant digits tell every float apart.
std::string Call(const char* name, float value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%s(%.9g)", name, value);
  return text;
}

std::string Call(const char* name, float x, float y, float z) {
  char text[96];
  std::snprintf(text, sizeof(text), "%s(%.9g, %.9g, %.9g)", name, x, y, z);
  return text;
}

std::string Call(const char* name, int a, int b) {
  char text[64];
  std::snprintf(text, sizeof(text), "%s(%d, %d)", name, a, b);
  return text;
}

}  // namespace scenetest
