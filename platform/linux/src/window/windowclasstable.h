#pragma once

#include <string>
#include <vector>

#include <windows.h>

// The registered window classes, by name and module, as RegisterClassExW
// left them.
class WindowClassTable {
public:
  static WindowClassTable& Instance();

  // False when the record is malformed or the name is taken.
  bool Register(const WNDCLASSEXW& windowClass);
  bool Unregister(LPCWSTR name, HINSTANCE instance);
  // The class, or null. A null instance matches any module.
  const WNDCLASSEXW* Find(LPCWSTR name, HINSTANCE instance) const;

private:
  struct Entry {
    std::wstring name;
    WNDCLASSEXW record;
  };
  std::vector<Entry> entries;
};
