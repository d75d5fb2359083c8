#pragma once
// A hidden message-only window that hands every message it receives to a handler:
// the target of socket, sound-device and serial notifications, so they arrive through
// the owning thread's message dispatch whether or not the control has a window.
#include <windows.h>

#include <functional>

namespace win {

class NotifyWindow {
 public:
  using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

  // Throws std::runtime_error when the window cannot be made.
  explicit NotifyWindow(Handler handler);
  ~NotifyWindow();
  NotifyWindow(const NotifyWindow&) = delete;
  NotifyWindow& operator=(const NotifyWindow&) = delete;

  HWND hwnd() const { return window_; }
  // When the library that made such windows is unloaded.
  static void UnregisterWindowClass();
  // Removes the messages of [first, last] still queued for this window.
  void DiscardPending(UINT first, UINT last);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  Handler handler_;
  HWND window_ = nullptr;
};

}  // namespace win
