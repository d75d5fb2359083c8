#include "serial_end.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace ploversim {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

struct BaudRate {
  int baud;
  speed_t speed;
};
constexpr BaudRate kRates[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},
                               {9600, B9600},   {19200, B19200}, {38400, B38400},
                               {57600, B57600}, {115200, B115200}};

void MakeRaw(int fd, speed_t speed) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) Fail("tcgetattr");
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) Fail("tcsetattr");
}

void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) Fail("fcntl");
}

// Closes the descriptor if construction fails halfway.
struct FdGuard {
  int fd;
  ~FdGuard() {
    if (fd >= 0) close(fd);
  }
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

}  // namespace

SerialEnd SerialEnd::OpenPty() {
  FdGuard master{posix_openpt(O_RDWR | O_NOCTTY)};
  if (master.fd < 0) Fail("posix_openpt");
  if (grantpt(master.fd) != 0) Fail("grantpt");
  if (unlockpt(master.fd) != 0) Fail("unlockpt");
  const char* name = ptsname(master.fd);
  if (!name) Fail("ptsname");
  std::string path = name;
  FdGuard slave{open(path.c_str(), O_RDWR | O_NOCTTY)};
  if (slave.fd < 0) Fail("open " + path);
  MakeRaw(slave.fd, B9600);
  SetNonBlocking(master.fd);
  return SerialEnd(master.release(), slave.release(), path);
}

SerialEnd SerialEnd::OpenTty(const std::string& path, int baud) {
  speed_t speed = 0;
  bool known = false;
  for (const BaudRate& r : kRates) {
    if (r.baud == baud) {
      speed = r.speed;
      known = true;
    }
  }
  if (!known) throw std::runtime_error("unsupported rate " + std::to_string(baud));
  FdGuard fd{open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)};
  if (fd.fd < 0) Fail("open " + path);
  MakeRaw(fd.fd, speed);
  return SerialEnd(fd.release(), -1, path);
}

SerialEnd::SerialEnd(SerialEnd&& other) noexcept
    : fd_(other.fd_), keepOpenFd_(other.keepOpenFd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
  other.keepOpenFd_ = -1;
}

SerialEnd::~SerialEnd() {
  if (keepOpenFd_ >= 0) close(keepOpenFd_);
  if (fd_ >= 0) close(fd_);
}

}  // namespace ploversim
