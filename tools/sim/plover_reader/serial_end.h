#pragma once
// The simulator's end of the serial line: the master of a fresh pseudo-terminal (the
// control opens the slave) or a real tty given by path, in raw mode, non-blocking.
#include <string>

namespace ploversim {

class SerialEnd {
 public:
  // A new pty. Throws std::runtime_error when the system refuses one.
  static SerialEnd OpenPty();
  // An existing tty at `baud`. Throws std::runtime_error on failure.
  static SerialEnd OpenTty(const std::string& path, int baud);

  SerialEnd(SerialEnd&& other) noexcept;
  SerialEnd& operator=(SerialEnd&&) = delete;
  SerialEnd(const SerialEnd&) = delete;
  ~SerialEnd();

  int fd() const { return fd_; }
  // The path the control opens: the pty's slave, or the tty itself.
  const std::string& path() const { return path_; }

 private:
  SerialEnd(int fd, int keepOpenFd, std::string path)
      : fd_(fd), keepOpenFd_(keepOpenFd), path_(std::move(path)) {}
  int fd_;
  // A pty's slave, held open by the simulator itself so that the control may close and
  // reopen the port without the master seeing a hang-up.
  int keepOpenFd_;
  std::string path_;
};

}  // namespace ploversim
