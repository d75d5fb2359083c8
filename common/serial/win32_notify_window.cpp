#include "serial/win32_notify_window.h"

#include <stdexcept>

namespace serial {
namespace {

constexpr wchar_t kClassName[] = L"SerialPortNotifyWindow";

// The module this code is linked into (the control's DLL, or a program): window classes
// belong to a module, so two controls in one process each register their own.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// Registering an existing class fails harmlessly, so every window registers first; the
// last one to go takes the class away again (unregistering fails while others exist).
bool RegisterOnce(WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = ThisModule();
  window_class.lpszClassName = kClassName;
  return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

NotifyWindow::NotifyWindow(std::function<void(UINT message)> on_message)
    : on_message_(std::move(on_message)) {
  // A second try covers another thread unregistering the class between our two calls.
  for (int attempt = 0; attempt < 2 && hwnd_ == nullptr; ++attempt) {
    if (!RegisterOnce(&Procedure)) continue;
    hwnd_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            ThisModule(), this);
  }
  if (hwnd_ == nullptr) throw std::runtime_error("cannot create the serial port's window");
}

NotifyWindow::~NotifyWindow() {
  DestroyWindow(hwnd_);
  UnregisterClassW(kClassName, ThisModule());
}

LRESULT CALLBACK NotifyWindow::Procedure(HWND hwnd, UINT message, WPARAM wparam,
                                         LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message >= WM_APP && message <= 0xBFFF) {
    auto* self = reinterpret_cast<NotifyWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr && self->on_message_) {
      try {
        self->on_message_(message);
      } catch (...) {
        // Nothing may unwind into the system's dispatch.
      }
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace serial
