#include "host_window.h"

namespace container {
namespace {

constexpr wchar_t kClassName[] = L"DeviceControlHostWindow";
constexpr int kMargin = 8;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) return 0;  // the script decides when the host ends
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

HostWindow::~HostWindow() {
  if (window_) DestroyWindow(window_);
}

HWND HostWindow::Ensure() {
  if (window_) return window_;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // fails harmlessly when already registered
  window_ = CreateWindowExW(0, kClassName, L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            CW_USEDEFAULT, CW_USEDEFAULT, 320, 240, nullptr, nullptr,
                            wc.hInstance, nullptr);
  if (window_ && visible_) {
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
  }
  return window_;
}

void HostWindow::FitTo(const RECT& rect) {
  if (!window_) return;
  RECT frame{0, 0, rect.right + kMargin, rect.bottom + kMargin};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace container
