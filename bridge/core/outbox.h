#pragma once
// Where a session's messages go: the connection's WebSocket, in the order they are
// given. Send may be called from the session's thread at any time, also while a call is
// running (events and boxes go out at once). Close ends the connection after what was
// sent before it.
#include <string>

namespace bridge {

class Outbox {
 public:
  virtual ~Outbox() = default;
  virtual void Send(std::string text) = 0;
  virtual void Close(unsigned short code, const std::string& reason) = 0;
};

}  // namespace bridge
