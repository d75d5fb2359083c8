// The notification-area icon's window: the end of the user's session reaches the
// bridge's handler before the system may end the process, and a close message ends the
// icon's loop (as Quit does).
#include <windows.h>

#include "ax/tests/win/check.h"
#include "tray_icon.h"

namespace {

AX_CASE(TheEndOfTheSessionAndACloseReachTheBridge) {
  int ended = 0;
  devicebridge::TrayIcon tray([&ended] { ++ended; });
  const HWND window = FindWindowW(L"DeviceBridgeTray", nullptr);
  CHECK(window != nullptr);
  CHECK(GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId());
  tray.SetPages(3);  // from any thread: posted, handled by the loop below

  CHECK(SendMessageW(window, WM_QUERYENDSESSION, 0, 0) == TRUE);
  SendMessageW(window, WM_ENDSESSION, FALSE, 0);  // the session goes on after all
  CHECK(ended == 0);
  SendMessageW(window, WM_ENDSESSION, TRUE, 0);
  CHECK(ended == 1);

  PostMessageW(window, WM_CLOSE, 0, 0);
  const ULONGLONG started = GetTickCount64();
  tray.Run();  // returns once the close has been handled
  CHECK(GetTickCount64() - started < 5000);
}

}  // namespace
