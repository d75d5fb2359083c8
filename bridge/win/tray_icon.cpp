#include "tray_icon.h"

#include <cwchar>
#include <string>

#include "resources.h"

namespace devicebridge {
namespace {

constexpr wchar_t kClassName[] = L"DeviceBridgeTray";
constexpr UINT kNotifyMessage = WM_APP + 1;  // the icon's mouse messages
constexpr UINT kPagesMessage = WM_APP + 2;   // wparam: the number of connected pages
constexpr UINT kQuitCommand = 1;
constexpr UINT kIconId = 1;

}  // namespace

TrayIcon::TrayIcon(std::function<void()> end_session) : end_session_(std::move(end_session)) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  // A hidden top-level window (not message-only): it must hear WM_ENDSESSION and the
  // shell's TaskbarCreated broadcast.
  window_ = CreateWindowExW(0, kClassName, L"devicebridge", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                            nullptr, instance, this);
  icon_.reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_DEVICEBRIDGE), IMAGE_ICON,
                                        GetSystemMetrics(SM_CXSMICON),
                                        GetSystemMetrics(SM_CYSMICON), 0)));
  taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  data_.cbSize = sizeof data_;
  data_.hWnd = window_;
  data_.uID = kIconId;
  data_.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  data_.uCallbackMessage = kNotifyMessage;
  data_.hIcon = icon_.get();
  UpdateTip(0);
}

TrayIcon::~TrayIcon() {
  if (shown_) Shell_NotifyIconW(NIM_DELETE, &data_);
  if (window_) DestroyWindow(window_);
}

void TrayIcon::SetPages(std::size_t pages) {
  if (window_) PostMessageW(window_, kPagesMessage, static_cast<WPARAM>(pages), 0);
}

void TrayIcon::UpdateTip(std::size_t pages) {
  const std::wstring tip = L"Device bridge: " + std::to_wstring(pages) +
                           (pages == 1 ? L" page connected" : L" pages connected");
  std::wcsncpy(data_.szTip, tip.c_str(), sizeof data_.szTip / sizeof data_.szTip[0] - 1);
  if (!window_) return;
  if (shown_) {
    Shell_NotifyIconW(NIM_MODIFY, &data_);
  } else {
    shown_ = Shell_NotifyIconW(NIM_ADD, &data_) != FALSE;
  }
}

void TrayIcon::Run() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void TrayIcon::ShowMenu() {
  const Menu menu(CreatePopupMenu());
  if (!menu) return;
  AppendMenuW(menu.get(), MF_STRING, kQuitCommand, L"&Quit");
  POINT at{};
  GetCursorPos(&at);
  SetForegroundWindow(window_);  // so the menu closes when the user clicks elsewhere
  const UINT chosen = TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x,
                                     at.y, 0, window_, nullptr);
  if (chosen == kQuitCommand) PostQuitMessage(0);
}

LRESULT CALLBACK TrayIcon::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<TrayIcon*>(create->lpCreateParams)->window_ = window;
  }
  auto* self = reinterpret_cast<TrayIcon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  try {
    return self->Handle(message, wparam, lparam);
  } catch (...) {
    return 0;  // nothing unwinds into the system's dispatch
  }
}

LRESULT TrayIcon::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kPagesMessage:
      pages_ = static_cast<std::size_t>(wparam);
      UpdateTip(pages_);
      return 0;
    case kNotifyMessage:
      if (LOWORD(lparam) == WM_RBUTTONUP || LOWORD(lparam) == WM_CONTEXTMENU) ShowMenu();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wparam && end_session_) end_session_();
      return 0;
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  if (message == taskbar_created_ && taskbar_created_ != 0) {
    // The shell restarted: the icon must be added again.
    shown_ = false;
    UpdateTip(pages_);
    return 0;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace devicebridge
