#pragma once
// Records every message box a control shows on the host's thread and dismisses it as a
// user pressing OK would: a CBT hook sees the dialog (#32770) being activated, reads
// its text, caption and buttons, logs them and posts the button press.
#include <windows.h>

namespace host {

class MessageBoxWatch {
 public:
  MessageBoxWatch();
  MessageBoxWatch(const MessageBoxWatch&) = delete;
  MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;
  ~MessageBoxWatch();

  bool active() const { return hook_ != nullptr; }

 private:
  HHOOK hook_ = nullptr;
};

}  // namespace host
