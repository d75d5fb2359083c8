#pragma once
// How one reader command behaves, as data: what is sent, how long the reply is awaited,
// how its status is read, and which texts stand for each outcome. The runner
// (command_runner.h) performs every command through one of these.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hex_text.h"

namespace plover {

enum class WaitForm {
  // Waits while fewer than the threshold are waiting; gives up once more than the
  // limit has passed (exactly the limit still waits).
  kStrict,
  // Waits until the threshold is reached or at least the limit has passed, then looks
  // once more: three waiting bytes are enough to go on.
  kFinalLook,
};

enum class SecondWait {
  kNone,
  // Strict, up to 1050 ms for the rest of the expected length; on time-out the
  // "second wait timed out" text goes in front of the reply hex. Reads again either way.
  kStrictTimeoutText,
  // Strict, up to 1050 ms; on time-out the code text becomes "0 ". Reads again either way.
  kStrictTimeoutZero,
  // Up to 1000 ms with no time-out outcome; reads again only when the first chunk was
  // shorter than the expected length.
  kFinalLook,
};

// A reply whose bytes after BB FF start with `status` takes this row's code text.
// `status` is the status byte alone, except where a command also tests the byte after it.
struct StatusRow {
  Bytes status;
  std::u16string code;
  int expectedLength = 0;  // whole reply length; used only with a second wait
};

struct OtherRow {
  std::u16string code;
  int expectedLength = 0;
};

struct CommandProfile {
  uint8_t command = 0;
  Bytes data;
  WaitForm firstWait = WaitForm::kStrict;
  int firstThreshold = 3;
  uint32_t firstLimit = 250;
  std::vector<StatusRow> statusRows;  // tested in order
  OtherRow otherRow;                  // no row matched, or the reply is not well-headed
  SecondWait secondWait = SecondWait::kNone;
  std::u16string separator;           // between the code text and the reply hex
  std::u16string noReplyResult;       // the whole result when the first wait fails
  std::optional<std::u16string> errorResult;  // none: the method arms no error trap
};

inline constexpr uint32_t kStrictSecondLimitMs = 1050;
inline constexpr uint32_t kFinalLookSecondLimitMs = 1000;
// A final-look wait goes on with this many bytes, whatever its threshold.
inline constexpr int kFinalLookMinimumBytes = 3;
// Put in front of the reply hex when the rest of a reply did not come in time.
inline constexpr char16_t kSecondWaitTimedOut[] = u"等待二超时";
inline constexpr char16_t kNoReplyCode[] = u"0 ";

}  // namespace plover
