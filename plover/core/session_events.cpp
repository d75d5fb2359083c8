// Data the reader sends unasked, in event mode.
#include "reader_session.h"
#include "text/runtime_error.h"

namespace plover {

void ReaderSession::OnComm() {
  if (link_.port.CommEvent() != serial::kEvReceive) return;
  eventText_.clear();
  Bytes bytes;
  try {
    bytes = link_.port.Input();
  } catch (const rt::RuntimeError&) {
    // The notification arrives from the message dispatch, where a failure has no caller
    // to go to: the text stays empty and no event is raised.
    return;
  }
  eventText_ = ReplyHex(bytes);
  events_.cardEvent();
}

}  // namespace plover
