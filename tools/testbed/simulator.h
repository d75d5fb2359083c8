#pragma once
// A native simulator (tools/sim) run by a test: it prints "pty <slave path>" (or
// "tty <path>") first, then answers each command line with a line of its own.
#include <filesystem>
#include <string>
#include <vector>

#include "testbed/process.h"

namespace testbed {

class Simulator {
 public:
  // Starts the program and reads its first line; throws std::runtime_error when it does
  // not come within a few seconds.
  explicit Simulator(const std::filesystem::path& program, std::vector<std::string> args = {},
                     Duration lifetime = Duration(120000));

  // The serial device the simulator speaks on (the pty slave to map a COM port to).
  const std::string& device() const { return device_; }

  // Sends one command line and returns the first answer line that starts with
  // `answer` (e.g. "sent "). Throws std::runtime_error on an "error" line, on the end of
  // the simulator or when nothing comes in time; the message carries its output.
  std::string Command(const std::string& line, const std::string& answer = "sent ",
                      Duration timeout = Duration(5000));

  // Every line the simulator printed so far.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  LiveProcess process_;
  std::string device_;
  std::vector<std::string> lines_;
};

}  // namespace testbed
