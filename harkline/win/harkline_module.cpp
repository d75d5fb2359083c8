// The Harkline library's start-up and shut-down; its classes and registry layout are
// described by add_control (CMakeLists.txt).
#include "harkline_module.h"

#include <winsock2.h>

#include "win/notify_window.h"

namespace harkline {

bool StartSockets() {
  WSADATA data{};
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return false;
  if (data.wVersion != MAKEWORD(1, 1)) {
    WSACleanup();
    return false;
  }
  return true;
}

void StopSockets() {
  WSACleanup();
  win::NotifyWindow::UnregisterWindowClass();
}

}  // namespace harkline
