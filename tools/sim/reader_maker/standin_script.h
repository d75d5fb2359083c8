#pragma once
// The stand-ins' script: a small text file that says what the next calls of the reader
// maker's libraries answer, and the lines of the call log. Portable, so the rules are
// tested natively; the DLLs (win/) only read and write the files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reader_maker {

// The card library's buffer is this long; a script never writes more.
inline constexpr size_t kBufferSize = 100;

enum class Entry { kInit, kOpen, kRead, kExit };

// What one call answers.
struct Answer {
  int32_t result = 0;
  std::vector<uint8_t> bytes;  // written from the start of the buffer (reads only)
  uint32_t delayMs = 0;        // waited before returning
  bool ownThread = false;      // answered from a thread of the library's own, which the call waits for
  bool pump = false;           // the caller's messages are dispatched while the call waits
};

// The answer of the next call of `entry`, and the script without the line it used.
struct Decision {
  Answer answer;
  bool fromScript = false;  // a line was used (and is gone from `rest`)
  std::string rest;
  std::vector<std::string> errors;  // lines that could not be read, as "line N: why"
};

// The card that lies on the reader when no script says otherwise.
std::vector<uint8_t> DefaultCard();

// Picks the first line of `entry` in the script (taking it out), or the default: the
// library starts (1), the reader opens (0), the read finds the card of the script's last
// `card` line (else DefaultCard()). `card none` takes the card away: a read then answers 1.
// Exit has no result: its lines say only how it answers (delay, own thread, pumping).
Decision Decide(std::string_view script, Entry entry);

// Log lines, one a call.
std::string InitLogLine(int32_t result);
std::string OpenLogLine(int32_t port, int32_t result);
std::string ReadLogLine(int32_t first, int32_t second, bool bufferWasZero, int32_t result,
                        const std::vector<uint8_t>& written);
std::string ExitLogLine();
// Appended to the line of a call that was answered from the library's own thread.
std::string LibraryThreadNote();
std::string ErrorLogLine(const std::string& error);

}  // namespace reader_maker
