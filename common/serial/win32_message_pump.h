#pragma once
// Message dispatch and waiting for the thread that owns a port. Idle sleeps in
// MsgWaitForMultipleObjectsEx until bytes arrive at the port, input or a posted message
// reaches the thread (including messages already seen but not yet taken), or the time
// passes, so a command that waits for a reply costs no processor time while nothing
// happens.
#include "serial/comm_port.h"

namespace serial {

class Win32CommPort;

class Win32MessagePump final : public MessagePump {
 public:
  // `port` (may be null: then Idle wakes only for messages and time) must outlive the pump.
  explicit Win32MessagePump(const Win32CommPort* port = nullptr) : port_(port) {}

  void DispatchPending() override;
  void Idle(uint32_t maxMs) override;

 private:
  const Win32CommPort* port_;
};

}  // namespace serial
