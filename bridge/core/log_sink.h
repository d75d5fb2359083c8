#pragma once
// Where the bridge's log lines (log_record.h) go: a file under the user's local
// application data on Windows, a list in tests. Called from any thread.
#include <string>

namespace bridge {

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const std::string& line) = 0;
};

}  // namespace bridge
