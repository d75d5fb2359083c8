#include "deferred_release.h"

#include <windows.h>

#include <map>

namespace ax {
namespace {

// Timers of this thread and the references they release. Apartment-threaded objects
// are released on the thread that holds them, so each thread has its own table.
thread_local std::map<UINT_PTR, IUnknown*> tPending;

void CALLBACK ReleaseOnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  const auto found = tPending.find(id);
  if (found == tPending.end()) return;
  IUnknown* object = found->second;
  tPending.erase(found);
  object->Release();
}

}  // namespace

void ReleaseLater(IUnknown* object) {
  if (!object) return;
  const UINT_PTR id = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &ReleaseOnTimer);
  if (id == 0) return;
  try {
    tPending.emplace(id, object);
  } catch (...) {
    KillTimer(nullptr, id);
  }
}

}  // namespace ax
