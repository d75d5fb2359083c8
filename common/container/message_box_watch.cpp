#include "message_box_watch.h"

#include <memory>
#include <set>

namespace container {
namespace {

struct NamedButton {
  int id;
  const char* name;
};

constexpr NamedButton kButtons[] = {
    {IDOK, "OK"},         {IDCANCEL, "Cancel"},     {IDABORT, "Abort"},
    {IDRETRY, "Retry"},   {IDIGNORE, "Ignore"},     {IDYES, "Yes"},
    {IDNO, "No"},         {IDCLOSE, "Close"},       {IDHELP, "Help"},
    {IDTRYAGAIN, "TryAgain"}, {IDCONTINUE, "Continue"},
};

// The static control that holds a message box's text has this ID.
constexpr int kTextControlId = 0xFFFF;

// Each thread has its own hook and its own boxes (the bridge watches one thread a page).
struct ThreadWatch {
  HHOOK hook = nullptr;
  MessageBoxListener* listener = nullptr;
  std::set<HWND> seen;  // boxes already handled (a box may be activated again)
};
thread_local ThreadWatch* t_watch = nullptr;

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

void HandleBox(HWND box, MessageBoxListener& listener) {
  BoxContent content;
  content.box = box;
  EnumChildWindows(box, CollectChild, reinterpret_cast<LPARAM>(&content));
  ShownBox seen{content.text.empty() ? content.fallback_text : content.text, TextOf(box),
                  content.buttons};
  const int button = listener.OnMessageBox(seen);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

LRESULT CALLBACK CbtProc(int code, WPARAM wparam, LPARAM lparam) {
  ThreadWatch* watch = t_watch;
  try {
    const HWND window = reinterpret_cast<HWND>(wparam);
    if (watch && code == HCBT_ACTIVATE && ClassOf(window) == L"#32770" &&
        watch->seen.insert(window).second) {
      HandleBox(window, *watch->listener);
    } else if (watch && code == HCBT_DESTROYWND) {
      watch->seen.erase(window);
    }
  } catch (...) {
    // A hook must never unwind into the system's dialog code.
  }
  return CallNextHookEx(watch ? watch->hook : nullptr, code, wparam, lparam);
}

}  // namespace

std::string ButtonName(int id) {
  for (const auto& button : kButtons) {
    if (button.id == id) return button.name;
  }
  return "id" + std::to_string(id);
}

MessageBoxWatch::MessageBoxWatch(MessageBoxListener& listener) {
  if (t_watch) return;  // one a thread: a second watch stays inactive
  auto watch = std::make_unique<ThreadWatch>();
  watch->listener = &listener;
  watch->hook = SetWindowsHookExW(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
  if (!watch->hook) return;
  hook_ = watch->hook;
  t_watch = watch.release();
}

MessageBoxWatch::~MessageBoxWatch() {
  if (!hook_) return;
  UnhookWindowsHookEx(hook_);
  std::unique_ptr<ThreadWatch> owned(t_watch);
  t_watch = nullptr;
}

}  // namespace container
