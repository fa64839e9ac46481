/*
 * Turns headless mode on with a screen size, or off with zeros, through VideoSystem::SetHeadless.
 */
#include <platformtest/headlessseam.h>

#include "window/videosystem.h"

namespace platformtest {

void UseHeadlessWindows(int screenWidth, int screenHeight) {
  VideoSystem::SetHeadless(true, screenWidth, screenHeight);
}

void UseDisplayWindows() {
  VideoSystem::SetHeadless(false, 0, 0);
}

}  // namespace platformtest
