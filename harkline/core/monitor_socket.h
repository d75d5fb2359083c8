#pragma once
// The control's one TCP client socket. On Windows it is a Windows Sockets 1.1 socket in
// asynchronous mode whose notifications arrive as window messages on the control's
// thread; the socket turns each of them into one call of SocketNotifications with the
// socket layer's error code.
//
// The shell delivers a notification only while the socket it belongs to is still the
// open one: once Close() has run (or the next Create() has made a new socket), messages
// still queued for the old socket are dropped, even when the new socket has been given
// the same handle value.
#include <cstddef>
#include <cstdint>

#include "harkline/core/ipv4_address.h"

namespace harkline {

// Outcome of one read.
struct ReceiveResult {
  enum class Kind {
    kData,         // `count` bytes (1 or more) were read
    kEndOfStream,  // the peer closed its side: the read gave 0 bytes
    kWouldBlock,   // nothing is waiting right now (the notification's data was already taken)
    kError,        // the read failed; `error` is the socket layer's code
  };
  Kind kind = Kind::kError;
  std::size_t count = 0;
  int error = 0;
};

// What the socket reports, each with the socket layer's error code (0 for none).
class SocketNotifications {
 public:
  virtual void OnConnect(int nErrorCode) = 0;
  virtual void OnReceive(int nErrorCode) = 0;
  virtual void OnClose(int nErrorCode) = 0;

 protected:
  ~SocketNotifications() = default;
};

class MonitorSocket {
 public:
  virtual ~MonitorSocket() = default;

  // Creates a non-blocking TCP stream socket bound to any local address and a free port,
  // with connect, read and close notifications. False when any step fails; whatever a
  // failed create leaves open still counts as open and is closed by Close().
  virtual bool Create() = 0;
  // True from a Create() (even a failed one that left a socket behind) until Close().
  virtual bool IsOpen() const = 0;
  // Starts connecting. The outcome arrives later as a connect notification; when the
  // request fails at once no notification follows.
  virtual void Connect(const Ipv4Address& address, uint16_t tcpPort) = 0;
  // Hands the bytes to the socket. Whether all of them were taken is not examined.
  virtual void Send(const char* data, std::size_t length) = 0;
  // One read of at most `capacity` bytes into `buffer`.
  virtual ReceiveResult Receive(uint8_t* buffer, std::size_t capacity) = 0;
  // Closes the socket if it is open, else does nothing. No notification of the closed
  // socket reaches the control afterwards.
  virtual void Close() = 0;
};

}  // namespace harkline
