#pragma once
// A serial::CommPort, Clock and MessagePump over a pty slave, so the control's core can
// talk to the simulator natively. Event mode is modelled the way the real port delivers
// it: the receive notification runs from DispatchPending once the threshold is reached.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "text/runtime_error.h"
#include "serial/comm_errors.h"
#include "serial/comm_port.h"

namespace simtest {

class PtyCommPort : public serial::CommPort, public serial::Clock, public serial::MessagePump {
 public:
  explicit PtyCommPort(std::string path) : path_(std::move(path)) {}
  ~PtyCommPort() override { Close(); }

  void SetCommPort(int16_t number) override {
    if (fd_ >= 0) rt::Raise(serial::kErrPortOpen);
    number_ = number;
  }
  int16_t CommPortNumber() const override { return number_; }
  void SetSettings(const std::string& settings) override {
    if (settings.find(",N,8,1") == std::string::npos) rt::Raise(serial::kErrInvalidPropertyValue);
  }
  void SetInputLen(int16_t) override {}
  void SetInputMode(int16_t) override {}
  void SetRThreshold(int16_t threshold) override { threshold_ = threshold; }
  bool PortOpen() const override { return fd_ >= 0; }
  void SetPortOpen(bool open) override {
    if (!open) return Close();
    if (fd_ >= 0) rt::Raise(serial::kErrPortAlreadyOpen);
    if (number_ < 1 || number_ > 255) rt::Raise(serial::kErrPortInvalid);
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) rt::Raise(serial::kErrPortInvalid);
    termios tio{};
    tcgetattr(fd_, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd_, TCSANOW, &tio);
    tcflush(fd_, TCIOFLUSH);
  }
  void Output(const serial::Bytes& bytes) override {
    RequireOpen();
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += static_cast<size_t>(n);
      else if (n < 0 && errno != EAGAIN && errno != EINTR) rt::Raise(serial::kErrWriteError);
    }
  }
  int InBufferCount() override {
    Pull();
    return static_cast<int>(buffer_.size());
  }
  serial::Bytes Input() override {
    Pull();
    serial::Bytes taken;
    taken.swap(buffer_);
    return taken;
  }
  int16_t CommEvent() const override { return event_; }

  uint32_t NowMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000);
  }
  void DispatchPending() override {
    if (fd_ < 0 || threshold_ <= 0) return;
    Pull();
    if (static_cast<int>(buffer_.size()) >= threshold_) {
      event_ = serial::kEvReceive;
      NotifyComm();
      event_ = serial::kEvNone;
    }
  }
  void Idle(uint32_t maxMs) override {
    if (fd_ < 0) {
      usleep(maxMs * 1000);
      return;
    }
    pollfd p{fd_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(maxMs));
  }

 private:
  void RequireOpen() const {
    if (fd_ < 0) rt::Raise(serial::kErrPortNotOpen);
  }
  void Pull() {
    RequireOpen();
    uint8_t chunk[1024];
    ssize_t n;
    while ((n = read(fd_, chunk, sizeof chunk)) > 0) buffer_.insert(buffer_.end(), chunk, chunk + n);
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
  }

  std::string path_;
  int fd_ = -1;
  int16_t number_ = 1;
  int16_t threshold_ = 0;
  int16_t event_ = serial::kEvNone;
  serial::Bytes buffer_;
};

}  // namespace simtest
