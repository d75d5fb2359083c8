#pragma once
// Data the reader sends unasked, in event mode: once 8 or more bytes wait, the port's
// receive notification runs OnComm, which replaces the event text with the hex of every
// waiting byte and raises cardEvent. The page fetches the text with FunGetEveData.
#include <string>

#include "ports.h"
#include "serial/comm_port.h"

namespace plover {

class ReceivePath {
 public:
  ReceivePath(serial::CommPort& port, ControlEvents& events);
  ~ReceivePath();
  ReceivePath(const ReceivePath&) = delete;
  ReceivePath& operator=(const ReceivePath&) = delete;

  // The port's notification. Anything but "data received" is ignored.
  void OnComm();
  // The text of the last notification; reading it does not clear it.
  const std::u16string& FunGetEveData() const { return eventText_; }

 private:
  serial::CommPort& port_;
  ControlEvents& events_;
  std::u16string eventText_;
};

}  // namespace plover
