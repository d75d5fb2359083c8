#include "frame_parser.h"

#include <algorithm>

#include "text/check_byte.h"

namespace ploversim {
namespace {

constexpr uint8_t kHead0 = 0xAA;
constexpr uint8_t kHead1 = 0xFF;

}  // namespace

std::vector<WireItem> FrameParser::Feed(const Bytes& bytes) {
  held_.insert(held_.end(), bytes.begin(), bytes.end());
  std::vector<WireItem> items;
  Bytes junk;
  auto flushJunk = [&] {
    if (!junk.empty()) items.push_back({WireItem::Kind::kJunk, std::move(junk)});
    junk.clear();
  };
  size_t pos = 0;
  while (pos < held_.size()) {
    const size_t left = held_.size() - pos;
    if (held_[pos] != kHead0) {
      junk.push_back(held_[pos++]);
      continue;
    }
    if (left < 2) break;  // AA at the end: wait for more
    if (held_[pos + 1] != kHead1) {
      junk.push_back(held_[pos++]);
      continue;
    }
    if (left < 3) break;
    const std::optional<size_t> length = DataLength(held_[pos + 2]);
    if (!length) {  // not a command: the AA was junk, look again from the next byte
      junk.push_back(held_[pos++]);
      continue;
    }
    const size_t frameLength = 3 + *length + 1;
    if (left < frameLength) break;
    flushJunk();
    Bytes frame(held_.begin() + static_cast<long>(pos),
                held_.begin() + static_cast<long>(pos + frameLength));
    const uint8_t check = text::XorCheckByte(frame.begin(), frame.end() - 1);
    items.push_back({check == frame.back() ? WireItem::Kind::kFrame : WireItem::Kind::kBadCheck,
                     std::move(frame)});
    pos += frameLength;
  }
  flushJunk();
  held_.erase(held_.begin(), held_.begin() + static_cast<long>(pos));
  return items;
}

std::vector<WireItem> FrameParser::Flush() {
  std::vector<WireItem> items;
  if (!held_.empty()) items.push_back({WireItem::Kind::kJunk, std::move(held_)});
  held_.clear();
  return items;
}

}  // namespace ploversim
