#include "message_box_watch.h"

#include <set>
#include <string>
#include <vector>

#include "../core/text_codec.h"
#include "log_writer.h"

namespace host {
namespace {

struct ButtonName {
  int id;
  const char* name;
};

// Buttons by their command IDs, so the log does not depend on the system's language.
constexpr ButtonName kButtons[] = {
    {IDOK, "OK"},         {IDCANCEL, "Cancel"},     {IDABORT, "Abort"},
    {IDRETRY, "Retry"},   {IDIGNORE, "Ignore"},     {IDYES, "Yes"},
    {IDNO, "No"},         {IDCLOSE, "Close"},       {IDHELP, "Help"},
    {IDTRYAGAIN, "TryAgain"}, {IDCONTINUE, "Continue"},
};

// The static control that holds a message box's text has this ID.
constexpr int kTextControlId = 0xFFFF;

HHOOK g_hook = nullptr;
std::set<HWND>* g_seen = nullptr;  // boxes already handled (a box may be activated again)

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  const int length = GetClassNameW(window, name, 64);
  return std::wstring(name, length > 0 ? static_cast<size_t>(length) : 0);
}

std::u16string TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return std::u16string(text.begin(), text.end());
}

struct BoxContent {
  HWND box = nullptr;
  std::u16string text;
  std::u16string fallback_text;  // first plain static, when no control has the text ID
  std::vector<int> buttons;
};

BOOL CALLBACK CollectChild(HWND child, LPARAM param) {
  auto& content = *reinterpret_cast<BoxContent*>(param);
  if (GetAncestor(child, GA_PARENT) != content.box) return TRUE;  // direct children only
  const std::wstring cls = ClassOf(child);
  const LONG style = GetWindowLongW(child, GWL_STYLE);
  const int id = GetDlgCtrlID(child);
  if (CompareStringOrdinal(cls.c_str(), -1, L"Static", -1, TRUE) == CSTR_EQUAL) {
    if ((style & SS_TYPEMASK) == SS_ICON) return TRUE;
    if (id == kTextControlId) {
      content.text = TextOf(child);
    } else if (content.fallback_text.empty()) {
      content.fallback_text = TextOf(child);
    }
  } else if (CompareStringOrdinal(cls.c_str(), -1, L"Button", -1, TRUE) == CSTR_EQUAL &&
             (style & WS_VISIBLE)) {
    content.buttons.push_back(id);
  }
  return TRUE;
}

std::string ButtonList(const std::vector<int>& ids) {
  std::string list;
  for (int id : ids) {
    std::string name = "id" + std::to_string(id);
    for (const auto& button : kButtons) {
      if (button.id == id) name = button.name;
    }
    if (!list.empty()) list.push_back(',');
    list += name;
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

void HandleBox(HWND box) {
  BoxContent content;
  content.box = box;
  EnumChildWindows(box, CollectChild, reinterpret_cast<LPARAM>(&content));
  const std::u16string& text = content.text.empty() ? content.fallback_text : content.text;
  WriteRecord({"msgbox", "\"" + EscapeText(text) + "\"", "\"" + EscapeText(TextOf(box)) + "\"",
               ButtonList(content.buttons)});
  const int button = ChooseButton(content.buttons);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

LRESULT CALLBACK CbtProc(int code, WPARAM wparam, LPARAM lparam) {
  try {
    const HWND window = reinterpret_cast<HWND>(wparam);
    if (code == HCBT_ACTIVATE && g_seen && ClassOf(window) == L"#32770" &&
        g_seen->insert(window).second) {
      HandleBox(window);
    } else if (code == HCBT_DESTROYWND && g_seen) {
      g_seen->erase(window);
    }
  } catch (...) {
    // A hook must never unwind into the system's dialog code.
  }
  return CallNextHookEx(g_hook, code, wparam, lparam);
}

}  // namespace

MessageBoxWatch::MessageBoxWatch() {
  static std::set<HWND> seen;
  g_seen = &seen;
  hook_ = SetWindowsHookExW(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
  g_hook = hook_;
}

MessageBoxWatch::~MessageBoxWatch() {
  if (hook_) UnhookWindowsHookEx(hook_);
  g_hook = nullptr;
  g_seen = nullptr;
}

}  // namespace host
