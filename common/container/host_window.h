#pragma once
// The top-level window a control is in-place activated in, as a browser's page window.
#include <windows.h>

namespace container {

class HostWindow {
 public:
  // A hidden window serves a container that activates controls no one looks at.
  explicit HostWindow(bool visible = true) : visible_(visible) {}
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  ~HostWindow();

  // Creates and shows the window the first time; returns null when that fails.
  HWND Ensure();
  // Sizes the window so that its client area holds `rect` with a margin.
  void FitTo(const RECT& rect);
  HWND handle() const { return window_; }

 private:
  bool visible_;
  HWND window_ = nullptr;
};

}  // namespace container
