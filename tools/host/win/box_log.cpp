#include "box_log.h"

#include <string>

#include "../core/text_codec.h"
#include "log_writer.h"

namespace host {
namespace {

std::string ButtonList(const std::vector<int>& ids) {
  std::string list;
  for (int id : ids) {
    if (!list.empty()) list.push_back(',');
    list += container::ButtonName(id);
  }
  return list;
}

// OK when the box has it; otherwise the button a user would take for "dismiss".
int ChooseButton(const std::vector<int>& ids) {
  for (int wanted : {IDOK, IDCANCEL, IDCLOSE}) {
    for (int id : ids) {
      if (id == wanted) return id;
    }
  }
  return ids.empty() ? IDOK : ids.front();
}

}  // namespace

int BoxLog::OnMessageBox(const container::ShownBox& box) {
  WriteRecord({"msgbox", "\"" + EscapeText(box.text) + "\"", "\"" + EscapeText(box.caption) + "\"",
               ButtonList(box.buttons)});
  return ChooseButton(box.buttons);
}

}  // namespace host
