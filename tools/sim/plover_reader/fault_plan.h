#pragma once
// What goes wrong with the reader's next answer (or with every answer, until cleared):
// no answer, a late one, one split in two with a pause, garbage in front, one cut short,
// one dribbled a byte at a time, or a flood of noise in front. Turns a reply into the
// timed pieces that go on the wire.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame_parser.h"

namespace ploversim {

struct Piece {
  uint32_t delayMs;  // after the previous piece (the first: after the frame came in)
  Bytes bytes;
};

struct Fault {
  enum class Kind { kNone, kSilent, kLate, kSplit, kGarbage, kShort, kDribble, kFlood };
  Kind kind = Kind::kNone;
  uint32_t ms = 0;      // late: the delay; split: the pause; dribble: the gap between bytes
  size_t count = 0;     // split: bytes in the first piece; short: bytes sent; flood: noise bytes
  Bytes garbage;        // garbage: what goes in front
  bool always = false;  // keep it for every reply, not just the next
};

// Parses "silent", "late 400", "split 3 300", "garbage [HEX]", "short 3", "dribble 200",
// "flood 1048576", "none", each optionally followed by "always". Returns nullopt and sets `error` on a bad request.
std::optional<Fault> ParseFault(const std::string& words, std::string& error);
std::string Describe(const Fault& fault);

class FaultPlan {
 public:
  void Set(const Fault& fault) { fault_ = fault; }
  const Fault& Current() const { return fault_; }
  // The next reply is exactly these bytes, whatever the command (then faults apply).
  void ReplaceNextReply(const Bytes& bytes) { replacement_ = bytes; }

  // The pieces to send for `reply` after `replyDelayMs`; uses up a one-shot fault and
  // replacement. An empty reply (a command without an answer) uses up nothing.
  std::vector<Piece> Plan(const Bytes& reply, uint32_t replyDelayMs);

 private:
  Fault fault_;
  std::optional<Bytes> replacement_;
};

// The largest flood one request or fault may ask for.
inline constexpr size_t kMaxFloodBytes = 16u << 20;

// `count` bytes of noise, the same every time: byte i is the top byte of a 32-bit mix of
// i. It starts with 00 (never a reply header) and has no period, so a reader of it can
// tell a lost or doubled run from the true sequence.
Bytes Noise(size_t count);

// "BBFF70", "bb ff 70", "BB-FF-70" -> bytes; nullopt when a digit is missing or wrong.
std::optional<Bytes> ParseHex(const std::string& text);
std::string ToHex(const Bytes& bytes);

}  // namespace ploversim
