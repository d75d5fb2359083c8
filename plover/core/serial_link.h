#pragma once
// The three things every exchange with the reader runs over: the port, the system's
// 32-bit millisecond counter, and the thread's message pump.
#include "serial/comm_port.h"

namespace plover {

struct SerialLink {
  serial::CommPort& port;
  serial::Clock& clock;
  serial::MessagePump& pump;
};

}  // namespace plover
