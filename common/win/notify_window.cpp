#include "notify_window.h"

#include <stdexcept>

namespace win {
namespace {

constexpr wchar_t kClassName[] = L"DeviceControlNotifyWindow";

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

}  // namespace

NotifyWindow::NotifyWindow(Handler handler) : handler_(std::move(handler)) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &NotifyWindow::WindowProc;
  wc.hInstance = ThisModule();
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // fails harmlessly when the class exists
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
  // Without it no socket, sound or port notification would ever arrive.
  if (!window_) throw std::runtime_error("no notification window");
}

void NotifyWindow::UnregisterWindowClass() { UnregisterClassW(kClassName, ThisModule()); }

NotifyWindow::~NotifyWindow() {
  if (!window_) return;
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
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
  if (self && self->handler_ && self->handler_(message, wParam, lParam)) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace win
