#pragma once
// Cuts the byte stream from the control into command frames: AA FF, a command byte, the
// command's fixed number of data bytes, and a check byte (XOR of everything before it).
// Bytes that cannot start a frame are reported as junk, so the log shows exactly what
// the control sent.
#include <cstdint>
#include <optional>
#include <vector>

namespace ploversim {

using Bytes = std::vector<uint8_t>;

// Number of data bytes of each command the reader knows; nullopt for others. The
// lengths are rows of the virtual reader's command table (virtual_reader.cpp).
std::optional<size_t> DataLength(uint8_t command);

struct WireItem {
  enum class Kind { kFrame, kBadCheck, kJunk };
  Kind kind;
  Bytes bytes;  // the whole frame (header to check byte), or the junk
  uint8_t command() const { return bytes.size() > 2 ? bytes[2] : 0; }
  Bytes data() const {
    return bytes.size() > 4 ? Bytes(bytes.begin() + 3, bytes.end() - 1) : Bytes{};
  }
};

class FrameParser {
 public:
  // Adds bytes and returns every frame or junk run they complete.
  std::vector<WireItem> Feed(const Bytes& bytes);
  // Gives up on a frame that stopped arriving: what is held becomes junk.
  std::vector<WireItem> Flush();
  bool Holding() const { return !held_.empty(); }

 private:
  Bytes held_;
};

}  // namespace ploversim
