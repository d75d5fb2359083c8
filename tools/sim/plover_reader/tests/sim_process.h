#pragma once
// Starts plover-sim as a child process with pipes on its stdin and stdout, for tests
// that drive the real program.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace simtest {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

int MsSince(Clock::time_point t) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

class SimProcess {
 public:
  explicit SimProcess(std::vector<std::string> args) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      close(in[0]); close(in[1]); close(out[0]); close(out[1]);
      std::vector<char*> argv{const_cast<char*>(PLOVER_SIM_PATH)};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(PLOVER_SIM_PATH, argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~SimProcess() {
    CloseStdin();
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) close(stdout_);
  }

  void Send(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(stdin_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void CloseStdin() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
  }

  // The next stdout line, or "" after `timeoutMs`.
  std::string Line(int timeoutMs = 2000) {
    const auto start = Clock::now();
    for (;;) {
      const size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const int left = timeoutMs - MsSince(start);
      if (left <= 0) return "";
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) return "";
      char chunk[1024];
      const ssize_t n = read(stdout_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // Skips lines until one starts with `prefix`; "" when none comes in time.
  std::string LineStarting(const std::string& prefix, int timeoutMs = 2000) {
    const auto start = Clock::now();
    while (MsSince(start) < timeoutMs) {
      std::string line = Line(timeoutMs - MsSince(start));
      if (line.rfind(prefix, 0) == 0) return line;
      if (line.empty()) break;
    }
    return "";
  }

  // Exit status, or -1 if it is still running after `timeoutMs`.
  int WaitExit(int timeoutMs) {
    const auto start = Clock::now();
    while (MsSince(start) < timeoutMs) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      usleep(10000);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

// The path from the program's first line, "pty <path>".
inline std::string PtyPath(SimProcess& sim) {
  const std::string first = sim.Line();
  EXPECT_EQ(first.rfind("pty /dev/", 0), 0u) << first;
  return first.size() > 4 ? first.substr(4) : "";
}

}  // namespace simtest
