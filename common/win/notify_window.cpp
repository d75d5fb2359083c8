#include "notify_window.h"

#include <stdexcept>

namespace win {
namespace {

constexpr wchar_t kClassName[] = L"DeviceControlNotifyWindow";

// The module this code is linked into (the control's DLL, or a program): window classes
// belong to a module, so two controls in one process each register their own.
HINSTANCE CodeModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&CodeModule), &module);
  return module;
}

// The windows of this module that exist or are being made, and the lock that keeps the
// class's registration in step with them. Windows are made on many threads at once (a
// control on each apartment of a browser): without the count, one thread's last window
// could take the class away between another thread's registration and its
// CreateWindowExW, and two threads registering at the same moment could each see the
// other's half-made class.
SRWLOCK g_classLock = SRWLOCK_INIT;
unsigned g_windows = 0;

// Counts one window to come; registers the class for the first.
bool AcquireClass(WNDPROC procedure) {
  AcquireSRWLockExclusive(&g_classLock);
  bool ready = g_windows > 0;
  if (!ready) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = CodeModule();
    wc.lpszClassName = kClassName;
    // Still there when an earlier unregistration failed: usable as it is.
    ready = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }
  if (ready) ++g_windows;
  ReleaseSRWLockExclusive(&g_classLock);
  return ready;
}

// The last window of the module takes the class away.
void ReleaseClass() {
  AcquireSRWLockExclusive(&g_classLock);
  if (g_windows > 0 && --g_windows == 0) UnregisterClassW(kClassName, CodeModule());
  ReleaseSRWLockExclusive(&g_classLock);
}

}  // namespace

NotifyWindow::NotifyWindow(Handler handler) : handler_(std::move(handler)) {
  if (AcquireClass(&WindowProc)) {
    window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, CodeModule(), this);
    if (!window_) ReleaseClass();
  }
  // Without it no socket, sound or port notification would ever arrive.
  if (!window_) throw std::runtime_error("no notification window");
}

// Fails while any window of the class remains, in any thread.
void NotifyWindow::UnregisterWindowClass() { UnregisterClassW(kClassName, CodeModule()); }

NotifyWindow::~NotifyWindow() {
  if (!window_) return;
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
  ReleaseClass();
}

void NotifyWindow::DiscardPending(UINT first, UINT last) {
  if (!window_) return;
  MSG msg;
  while (PeekMessageW(&msg, window_, first, last, PM_REMOVE)) {
  }
}

LRESULT CALLBACK NotifyWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<NotifyWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && self->handler_) {
    try {
      if (self->handler_(message, wParam, lParam)) return 0;
    } catch (...) {
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace win
