#include "serial/win32_message_pump.h"

#include <windows.h>

#include "serial/win32_comm_port.h"

namespace serial {
namespace {

// One pass takes what is waiting, not what keeps coming: a window that never validates
// its paint, or a flood of posts, would otherwise keep the caller from ever checking its
// clock. What is left waits for the next pass.
constexpr int kMessagesPerPass = 1000;

}  // namespace

void Win32MessagePump::DispatchPending() {
  MSG msg;
  for (int i = 0; i < kMessagesPerPass && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      // The thread's own loop must still see it and end.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32MessagePump::Idle(uint32_t maxMs) {
  const HANDLE arrival = port_ != nullptr ? port_->ArrivalEvent() : nullptr;
  const DWORD count = arrival != nullptr ? 1 : 0;
  MsgWaitForMultipleObjectsEx(count, count ? &arrival : nullptr, maxMs, QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
}

}  // namespace serial
