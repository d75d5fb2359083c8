#pragma once
// The host's answer to a control's message box: a `msgbox` record with the text, the
// caption and the buttons, and the button a user would take for "dismiss" pressed.
#include "container/message_box_watch.h"

namespace host {

class BoxLog final : public container::MessageBoxListener {
 public:
  int OnMessageBox(const container::ShownBox& box) override;
};

}  // namespace host
