#pragma once

// Remembers, per virtual-key code, whether the window's last message for
// that key was a key-down or a key-up.
class InputClass {
public:
  InputClass();
  InputClass(const InputClass&) = delete;
  InputClass& operator=(const InputClass&) = delete;
  ~InputClass();

  void Initialize();

  void KeyDown(unsigned int key);
  void KeyUp(unsigned int key);

  bool IsKeyDown(unsigned int key);

private:
  static const unsigned int keyCount = 256;

  bool keys[keyCount];
};
