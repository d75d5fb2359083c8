#pragma once
// A hidden message-only window owned by the thread that makes it. Messages posted to it
// run its handler only while that thread dispatches its messages, which is how the port's
// notifications reach the control on the control's own thread.
#include <windows.h>

#include <functional>

namespace serial {

class NotifyWindow {
 public:
  // `on_message` runs for every message from WM_APP on. Raises std::runtime_error when
  // the window cannot be made.
  explicit NotifyWindow(std::function<void(UINT message)> on_message);
  // Must run on the thread that made the window; messages still queued for it are dropped.
  ~NotifyWindow();
  NotifyWindow(const NotifyWindow&) = delete;
  NotifyWindow& operator=(const NotifyWindow&) = delete;

  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  std::function<void(UINT)> on_message_;
  HWND hwnd_ = nullptr;
};

}  // namespace serial
