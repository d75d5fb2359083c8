// The card-number reader's receive handler on arbitrary chunks of bytes: whatever the
// line carries, the control keeps a well-formed card text and never reads past a read.
#include <cstdlib>
#include <deque>

#include "fuzz_target.h"
#include "wren/core/card_frame.h"
#include "wren/core/wren_reader.h"

namespace {

class ChunkPort : public serial::CommPort {
 public:
  void SetCommPort(int16_t) override {}
  int16_t CommPortNumber() const override { return 1; }
  void SetSettings(const std::string&) override {}
  void SetInputLen(int16_t) override {}
  void SetInputMode(int16_t) override {}
  void SetRThreshold(int16_t) override {}
  bool PortOpen() const override { return true; }
  void SetPortOpen(bool) override {}
  void Output(const serial::Bytes&) override {}
  int InBufferCount() override { return chunk_ ? int(chunk_->size()) : 0; }
  serial::Bytes Input() override { return chunk_ ? std::move(*chunk_) : serial::Bytes{}; }
  int16_t CommEvent() const override { return event_; }
  void Deliver(serial::Bytes chunk, int16_t event) {
    chunk_ = &chunk;
    event_ = event;
    NotifyComm();
    chunk_ = nullptr;
  }

 private:
  serial::Bytes* chunk_ = nullptr;
  int16_t event_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ChunkPort port;
  wren::WrenReader reader(port, [&] {
    if (reader.GetCardNo().size() != 10) std::abort();
  });
  port.SetOnComm([&] { reader.OnComm(); });
  // The first byte of each piece says how long the chunk is and which event it is.
  for (size_t at = 0; at < size;) {
    const size_t length = std::min<size_t>(data[at] & 0x1F, size - at - 1);
    const int16_t event = (data[at] & 0x20) ? serial::kEvSend : serial::kEvReceive;
    port.Deliver(serial::Bytes(data + at + 1, data + at + 1 + length), event);
    at += 1 + length;
    const std::string& text = reader.GetCardNo();
    if (!text.empty() && text.size() != 10) std::abort();
    if (reader.GetCardNum().size() != 10) std::abort();
  }
  return 0;
}
