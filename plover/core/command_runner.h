#pragma once
// One exchange with the reader: send the frame, wait for the reply within the profile's
// limits, read it, and build the result text (code text, separator, hex of every byte
// read). Nothing waiting is discarded before sending: earlier bytes count as the start
// of the reply. Waits dispatch the thread's pending messages between polls and sleep
// (MessagePump::Idle) instead of spinning. Port failures and a test of a reply byte
// that was not received raise rt::RuntimeError; the caller's trap decides what the
// script sees.
#include <string>

#include "command_profile.h"
#include "serial_link.h"

namespace plover {

std::u16string RunCommand(SerialLink& link, const CommandProfile& profile);

}  // namespace plover
