#pragma once
// How one reader command behaves, as data: how the member's text arguments become the
// frame's data, what is sent, how long the reply is awaited, how its status is read,
// which texts stand for each outcome, and whether a failure is trapped. The runner
// (command_runner.h) performs every command through one of these.
#include <cstddef>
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

// How one text argument becomes data bytes (card_parameters.h has the rules).
enum class FieldKind {
  kByte,        // one rounded byte of the argument's value
  kHex,         // `length` bytes read pair by pair as hex
  kAmount,      // the four amount bytes (the argument is Parameters::amount)
  kValueBlock,  // the 16-byte value block of the amount for the block byte of `argument`
  kDisplay,     // the argument's display bytes, blank-padded to `length`
};

struct DataField {
  FieldKind kind = FieldKind::kByte;
  int argument = 0;
  std::size_t length = 0;
};

// The method's text arguments, read in this order: the byte read first (a failure
// reaches the caller, whatever the trap), the amount (refused: the method gives
// `amountRefused` and sends nothing), then the data fields in the frame's order, inside
// the error trap.
struct Parameters {
  int count = 0;
  std::optional<int> byteFirst;
  std::optional<int> amount;
  std::u16string amountRefused;
  std::vector<DataField> data;
};

struct CommandProfile {
  Parameters parameters;
  uint8_t command = 0;
  Bytes data;               // filled from the arguments for each call
  bool awaitsReply = true;  // false: the frame is sent and nothing is read
  bool unansweredShowsFrame = false;  // no reply: the no-reply text and the frame sent
  WaitForm firstWait = WaitForm::kStrict;
  int firstThreshold = 3;
  uint32_t firstLimit = 250;
  std::vector<StatusRow> statusRows;  // tested in order
  OtherRow otherRow;                  // no row matched, or the reply is not well-headed
  SecondWait secondWait = SecondWait::kNone;
  std::u16string separator;           // between the code text and the reply hex
  std::u16string noReplyResult;       // the whole result when the first wait fails
  // The trap policy: with a result, a run-time failure of the method shows one message
  // box with its description and the method gives this result; none: the method arms
  // no trap and the failure reaches the caller.
  std::optional<std::u16string> errorResult;
};

inline constexpr uint32_t kStrictSecondLimitMs = 1050;
inline constexpr uint32_t kFinalLookSecondLimitMs = 1000;
// A final-look wait goes on with this many bytes, whatever its threshold.
inline constexpr int kFinalLookMinimumBytes = 3;
// Put in front of the reply hex when the rest of a reply did not come in time.
inline constexpr char16_t kSecondWaitTimedOut[] = u"等待二超时";
inline constexpr char16_t kNoReplyCode[] = u"0 ";

}  // namespace plover
