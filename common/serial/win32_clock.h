#pragma once
// The system's millisecond counter (timeGetTime), as the command limits are measured.
#include "serial/comm_port.h"

namespace serial {

class Win32Clock final : public Clock {
 public:
  uint32_t NowMs() override;
};

}  // namespace serial
