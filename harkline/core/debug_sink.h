#pragma once
// Where the control's diagnostic lines go: the debugger output on Windows. One call is
// one line; the bytes are code page 936 and contain no NUL.
#include <string>

namespace harkline {

class DebugSink {
 public:
  virtual ~DebugSink() = default;
  virtual void Write(const std::string& line) = 0;
};

}  // namespace harkline
