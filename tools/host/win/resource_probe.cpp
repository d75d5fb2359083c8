#include "resource_probe.h"

namespace host {
namespace {

size_t KernelHandles() {
  size_t count = 0;
  DWORD flags = 0;
  for (ULONG_PTR value = 4; value < 0x20000; value += 4) {
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  }
  return count;
}

size_t GdiObjects() {
  // GDI accepts a handle by its table index alone (the upper half zero), so the index
  // range covers every live object.
  size_t count = 0;
  for (ULONG_PTR index = 1; index < 0x10000; ++index) {
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(index))) ++count;
  }
  return count;
}

struct WindowCount {
  size_t count = 0;
  DWORD process = GetCurrentProcessId();
};

BOOL CALLBACK CountChild(HWND, LPARAM param) {
  ++reinterpret_cast<WindowCount*>(param)->count;
  return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM param) {
  auto* counter = reinterpret_cast<WindowCount*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != counter->process) return TRUE;
  ++counter->count;
  EnumChildWindows(window, &CountChild, param);
  return TRUE;
}

size_t Windows() {
  WindowCount counter;
  EnumWindows(&CountTopLevel, reinterpret_cast<LPARAM>(&counter));
  // Message-only windows are not enumerated with the others.
  for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
       window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
    CountTopLevel(window, reinterpret_cast<LPARAM>(&counter));
  }
  return counter.count;
}

size_t HeapBytes() {
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  size_t bytes = 0;
  for (DWORD i = 0; i < count && i < 64; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return bytes;
}

size_t PrivateBytes() {
  size_t bytes = 0;
  MEMORY_BASIC_INFORMATION info{};
  const BYTE* address = nullptr;
  while (VirtualQuery(address, &info, sizeof info) == sizeof info) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) bytes += info.RegionSize;
    const BYTE* next = static_cast<const BYTE*>(info.BaseAddress) + info.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return bytes;
}

}  // namespace

std::string ResourceFigures::Text() const {
  return "handles=" + std::to_string(handles) + " gdi=" + std::to_string(gdi) + " windows=" +
         std::to_string(windows) + " heap=" + std::to_string(heap_bytes) + " private=" + std::to_string(private_bytes);
}

ResourceFigures ProbeResources() {
  ResourceFigures f;
  f.handles = KernelHandles();
  f.gdi = GdiObjects();
  f.windows = Windows();
  f.heap_bytes = HeapBytes();
  f.private_bytes = PrivateBytes();
  return f;
}

}  // namespace host
