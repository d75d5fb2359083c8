#include "receive_path.h"

#include "hex_text.h"
#include "runtime/runtime_error.h"

namespace plover {

ReceivePath::ReceivePath(serial::CommPort& port, ControlEvents& events)
    : port_(port), events_(events) {
  port_.SetOnComm([this] { OnComm(); });
}

ReceivePath::~ReceivePath() { port_.SetOnComm(nullptr); }

void ReceivePath::OnComm() {
  if (port_.CommEvent() != serial::kEvReceive) return;
  eventText_.clear();
  Bytes bytes;
  try {
    bytes = port_.Input();
  } catch (const rt::RuntimeError&) {
    // The notification arrives from the message dispatch, where a failure has no caller
    // to go to: the text stays empty and no event is raised.
    return;
  }
  eventText_ = ReplyHex(bytes);
  events_.cardEvent();
}

}  // namespace plover
