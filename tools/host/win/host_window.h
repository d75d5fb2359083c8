#pragma once
// The top-level window a control is in-place activated in, as a browser's page window.
#include <windows.h>

namespace host {

class HostWindow {
 public:
  HostWindow() = default;
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  ~HostWindow();

  // Creates and shows the window the first time; returns null when that fails.
  HWND Ensure();
  // Sizes the window so that its client area holds `rect` with a margin.
  void FitTo(const RECT& rect);
  HWND handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

}  // namespace host
