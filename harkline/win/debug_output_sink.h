#pragma once
// Diagnostic lines go to the debugger output, one call a line.
#include <windows.h>

#include "harkline/core/debug_sink.h"

namespace harkline {

class DebugOutputSink final : public DebugSink {
 public:
  void Write(const std::string& line) override { OutputDebugStringA(line.c_str()); }
};

}  // namespace harkline
