#pragma once
// What this process holds, counted by probing rather than asked for (under Wine the
// process counters all answer 0): kernel handles through GetHandleInformation over the
// handle range, GDI objects through GetObjectType over the object table, the process's
// own windows (top-level, child and message-only), the busy bytes of every heap, and
// the committed private memory.
#include <windows.h>

#include <cstddef>
#include <string>

namespace host {

struct ResourceFigures {
  size_t handles = 0;
  size_t gdi = 0;
  size_t windows = 0;
  size_t heap_bytes = 0;
  size_t private_bytes = 0;
  std::string Text() const;
};

ResourceFigures ProbeResources();

}  // namespace host
