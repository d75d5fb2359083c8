#include "wren/core/wren_reader.h"

#include "wren/core/card_frame.h"
#include "text/runtime_error.h"

namespace wren {
namespace {

constexpr const char* kLineSettings = "9600,N,8,1";
constexpr int16_t kReadEverything = 0;
constexpr int16_t kReceiveThreshold = 8;

}  // namespace

WrenReader::WrenReader(serial::CommPort& port, std::function<void()> cardEvent)
    : port_(port), cardEvent_(std::move(cardEvent)) {}

bool WrenReader::OpenPort(int16_t port) {
  try {
    if (port_.PortOpen()) port_.SetPortOpen(false);
    port_.SetCommPort(port);
    port_.SetSettings(kLineSettings);
    port_.SetInputLen(kReadEverything);
    port_.SetInputMode(serial::kInputModeBinary);
    port_.SetRThreshold(kReceiveThreshold);
    port_.SetPortOpen(true);
    pending_.clear();  // bytes of an earlier port are no part of a frame on this one
    return true;
  } catch (const rt::RuntimeError&) {
    return false;
  }
}

bool WrenReader::ClosePort() {
  try {
    port_.SetPortOpen(false);
    return true;
  } catch (const rt::RuntimeError&) {
    return false;
  }
}

std::string WrenReader::GetCardNum() const { return CardNumText(cardNum_); }

void WrenReader::OnComm() {
  if (port_.CommEvent() != serial::kEvReceive) return;
  serial::Bytes bytes;
  try {
    bytes = port_.Input();
  } catch (const rt::RuntimeError&) {
    return;  // the port went away under the notification: nothing to check
  }
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  // A read that cannot hold a whole frame yet is kept for the next notification.
  if (pending_.size() < kFrameLength) return;
  serial::Bytes frame;
  frame.swap(pending_);
  HandleFrame(frame);
}

void WrenReader::HandleFrame(const serial::Bytes& frame) {
  cardNo_.clear();
  if (!CheckByteMatches(frame)) return;
  const CardReading reading = ReadCard(frame);
  cardNo_ = reading.cardNo;
  cardNum_ = reading.cardNum;
  if (cardEvent_) cardEvent_();
}

}  // namespace wren
