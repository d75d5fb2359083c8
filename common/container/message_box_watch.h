#pragma once
// Sees every message box shown on the thread that made the watch and dismisses it, so
// that no box is left on the desktop to block the thread: a CBT hook sees the dialog
// (#32770) being activated, reads its text, caption and buttons, tells the listener,
// and posts the press of the button the listener chose.
#include <windows.h>

#include <string>
#include <vector>

namespace container {

struct ShownBox {
  std::u16string text;
  std::u16string caption;
  std::vector<int> buttons;  // command IDs (IDOK, IDCANCEL, ...) in the box's order
};

// A button's name by its command ID ("OK", "Cancel", ...; "id<n>" for others), so that
// what is reported does not depend on the system's language.
std::string ButtonName(int id);

class MessageBoxListener {
 public:
  virtual ~MessageBoxListener() = default;
  // Runs on the box's thread while the box is being activated. Returns the command ID
  // of the button to press. Must not throw.
  virtual int OnMessageBox(const ShownBox& box) = 0;
};

class MessageBoxWatch {
 public:
  // One watch a thread at a time; `listener` must outlive the watch.
  explicit MessageBoxWatch(MessageBoxListener& listener);
  MessageBoxWatch(const MessageBoxWatch&) = delete;
  MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;
  ~MessageBoxWatch();

  bool active() const { return hook_ != nullptr; }

 private:
  HHOOK hook_ = nullptr;
};

}  // namespace container
