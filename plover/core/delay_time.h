#pragma once
#include <cstdint>

#include "serial_link.h"

namespace plover {

// Waits until `num` milliseconds have passed, dispatching the thread's pending messages
// meanwhile so the page's events and timers keep running. The thread sleeps between
// dispatches instead of spinning. `num` of 0 or less returns at once, dispatching
// nothing.
void DelayTime(serial::Clock& clock, serial::MessagePump& pump, int32_t num);

}  // namespace plover
