#pragma once
// Opening and closing the reader's port. Any failure (a port number out of range or in
// use, a rate the port refuses, any port error) makes the call return false without a
// message box; a port closed before the failure stays closed.
#include <string>

#include "serial/comm_port.h"
#include "text/code_page.h"

namespace plover {

enum class PortMode {
  kEvent,    // receive threshold 8: the receive handler takes every 8 or more bytes
  kPolling,  // threshold 0: bytes wait until a command reads them
};

// Closes the port if open, then opens port ToInt16(TextValue(i_port)) with the settings
// i_rate + ",N,8,1", binary input of every waiting byte, and the mode's threshold.
bool OpenPort(serial::CommPort& port, const text::CodePage& codePage, PortMode mode,
              const std::u16string& i_port, const std::u16string& i_rate);

// Closes the port if it is open; true also when it already was closed.
bool ClosePort(serial::CommPort& port);

}  // namespace plover
