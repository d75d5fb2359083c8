#pragma once
// A pseudo-terminal in raw mode for tests that play the device themselves: write to the
// master, map a COM port to slave_path().
#include <string>

#include "simcore/serial_line.h"

namespace testbed {

using Bytes = simcore::Bytes;

class Pty : public simcore::SerialLine {
 public:
  Pty() : simcore::SerialLine(simcore::SerialLine::OpenPty()) {}
  const std::string& slave_path() const { return far_path(); }
};

}  // namespace testbed
