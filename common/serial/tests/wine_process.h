#pragma once
// A Windows program run under Wine with its standard input and output on pipes, read and
// written a line at a time; its standard error goes to a file (Wine is chatty there).
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace serial_test {

class WineProcess {
 public:
  // argv[0] is the Wine loader. Throws std::runtime_error when it cannot be started.
  WineProcess(const std::vector<std::string>& argv, const std::string& stderr_path);
  // Kills the program if it is still running.
  ~WineProcess();
  WineProcess(const WineProcess&) = delete;
  WineProcess& operator=(const WineProcess&) = delete;

  // The next line without its end; nothing at the end of output or when the time passes.
  std::optional<std::string> ReadLine(int timeout_ms);
  void WriteLine(const std::string& line);
  // The exit status, or nothing when the program did not end within the time (it is
  // killed then).
  std::optional<int> Wait(int timeout_ms);

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string pending_;
  bool exited_ = false;
};

}  // namespace serial_test
