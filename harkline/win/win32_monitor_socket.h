#pragma once
// The monitor's TCP client over Windows Sockets 1.1: a non-blocking socket whose
// connect, read and close notifications arrive as window messages on the control's
// thread and are handed to the control's logic.
#include <winsock2.h>

#include <functional>

#include "harkline/core/monitor_socket.h"
#include "win/notify_window.h"

namespace harkline {

class Win32MonitorSocket final : public MonitorSocket {
 public:
  // The message the socket layer posts to the notification window.
  static constexpr UINT kSocketMessage = WM_APP + 0x41;

  enum class Notification { kConnect, kRead, kClose };
  using Listener = std::function<void(Notification, int errorCode)>;

  explicit Win32MonitorSocket(win::NotifyWindow& window) : window_(window) {}
  ~Win32MonitorSocket() override { Close(); }
  Win32MonitorSocket(const Win32MonitorSocket&) = delete;
  Win32MonitorSocket& operator=(const Win32MonitorSocket&) = delete;

  void SetListener(Listener listener) { listener_ = std::move(listener); }
  // Called by the window's handler; true when the message was the socket's.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  bool Create() override;
  bool IsOpen() const override { return socket_ != INVALID_SOCKET; }
  void Connect(const Ipv4Address& address, uint16_t port) override;
  void Send(const char* data, std::size_t length) override;
  ReceiveResult Receive(uint8_t* buffer, std::size_t capacity) override;
  void Close() override;

 private:
  win::NotifyWindow& window_;
  Listener listener_;
  SOCKET socket_ = INVALID_SOCKET;
};

}  // namespace harkline
