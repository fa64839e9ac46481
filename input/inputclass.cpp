#include "inputclass.h"

InputClass::InputClass() {}

InputClass::~InputClass() {}

void InputClass::Initialize() {
  for (unsigned int i = 0; i < keyCount; i++) {
    keys[i] = false;
  }
}

// Key messages only carry codes below 256; anything larger is ignored
// rather than written outside the table.
void InputClass::KeyDown(unsigned int key) {
  if (key < keyCount) {
    keys[key] = true;
  }
}

void InputClass::KeyUp(unsigned int key) {
  if (key < keyCount) {
    keys[key] = false;
  }
}

bool InputClass::IsKeyDown(unsigned int key) {
  if (key >= keyCount) {
    return false;
  }
  return keys[key];
}
