#pragma once
// The bridge's icon in the notification area: its tooltip counts the connected pages,
// its menu has Quit. Lives on the program's main thread, which runs its message loop;
// Quit and the end of the user's session end that loop.
#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <functional>

#include "local_memory.h"

namespace devicebridge {

class TrayIcon {
 public:
  // `end_session` runs inside WM_ENDSESSION, before the system may end the process.
  explicit TrayIcon(std::function<void()> end_session);
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  ~TrayIcon();

  // From any thread.
  void SetPages(std::size_t pages);
  // Runs the main thread's messages until Quit or the end of the session.
  void Run();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void ShowMenu();
  void UpdateTip(std::size_t pages);

  std::function<void()> end_session_;
  HWND window_ = nullptr;
  Icon icon_;
  NOTIFYICONDATAW data_{};
  bool shown_ = false;
  std::size_t pages_ = 0;
  UINT taskbar_created_ = 0;
};

}  // namespace devicebridge
