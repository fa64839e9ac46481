#include "windowclasstable.h"

#include <cwctype>

namespace {

// Class names compare without regard to case, as Windows compares them.
bool SameName(const std::wstring& a, LPCWSTR b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != L'\0'; i++) {
    if (std::towlower(a[i]) != std::towlower(b[i])) {
      return false;
    }
  }
  return i == a.size() && b[i] == L'\0';
}

}  // namespace

WindowClassTable& WindowClassTable::Instance() {
  static WindowClassTable table;
  return table;
}

bool WindowClassTable::Register(const WNDCLASSEXW& windowClass) {
  // A wrong size means the caller's idea of the record is not ours.
  if (windowClass.cbSize != sizeof(WNDCLASSEXW) || windowClass.lpfnWndProc == nullptr ||
      windowClass.lpszClassName == nullptr || windowClass.lpszClassName[0] == L'\0') {
    return false;
  }
  if (Find(windowClass.lpszClassName, windowClass.hInstance) != nullptr) {
    return false;
  }
  Entry entry;
  entry.name = windowClass.lpszClassName;
  entry.record = windowClass;
  // The record must not point into the caller's storage.
  entries.push_back(entry);
  entries.back().record.lpszClassName = nullptr;
  entries.back().record.lpszMenuName = nullptr;
  return true;
}

bool WindowClassTable::Unregister(LPCWSTR name, HINSTANCE instance) {
  if (name == nullptr) {
    return false;
  }
  for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
    if (SameName(entry->name, name) && entry->record.hInstance == instance) {
      entries.erase(entry);
      return true;
    }
  }
  return false;
}

const WNDCLASSEXW* WindowClassTable::Find(LPCWSTR name, HINSTANCE instance) const {
  if (name == nullptr) {
    return nullptr;
  }
  for (const Entry& entry : entries) {
    if (SameName(entry.name, name) && (instance == nullptr || entry.record.hInstance == instance)) {
      return &entry.record;
    }
  }
  return nullptr;
}
