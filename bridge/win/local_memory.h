#pragma once
// Owners of what Windows hands back for the caller to free: LocalAlloc'd buffers
// (FormatMessage, CommandLineToArgvW), CoTaskMemAlloc'd strings (SHGetKnownFolderPath),
// registry keys and icons.
#include <windows.h>
#include <objbase.h>

#include <memory>

namespace devicebridge {

struct LocalFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};
template <typename T>
using LocalMemory = std::unique_ptr<T, LocalFreer>;

struct TaskMemFreer {
  void operator()(void* memory) const { CoTaskMemFree(memory); }
};
using TaskMemString = std::unique_ptr<wchar_t, TaskMemFreer>;

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using RegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

struct IconDestroyer {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroyer>;

struct MenuDestroyer {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using Menu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;

}  // namespace devicebridge
