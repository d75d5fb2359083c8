#pragma once
// Where the control's diagnostic lines go: the debugger output on Windows. One call is
// one line; the bytes are code page 936 and contain no NUL.
#include <string>

namespace harkline {

class DebugSink {
 public:
  virtual void Write(const std::string& line) = 0;

 protected:
  // The shell and the unit tests own their sinks; nothing deletes one through this type.
  ~DebugSink() = default;
};

}  // namespace harkline
