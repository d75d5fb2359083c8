#pragma once
// The four channel commands the control sends to the telephony server. Each is exactly
// 8 ASCII bytes, with no length prefix, no terminator and no reply: the command
// character, the channel as "%03d" cut to three characters, and the parameter as "%04d"
// cut to four. Only upper bounds are checked; negative values go out in their cut form
// ("-1234" as a channel becomes "-12").
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace harkline {

enum class ChannelCommand : char {
  kListenTele = '0',  // start listening to a channel
  kListenStop = '1',  // stop listening
  kStopTele = '2',    // terminate the call on a channel
  kInsertVoc = '3',   // barge into the call on a channel
};

inline constexpr int16_t kMaxChannel = 999;
inline constexpr int16_t kMaxVoc = 9999;
inline constexpr std::size_t kCommandLength = 8;

using CommandBytes = std::array<char, kCommandLength>;

// The 8 bytes of `command`, or nothing when `ch` is above 999 or `param` above 9999
// (both compared signed). Commands other than kInsertVoc pass 0 as the parameter.
std::optional<CommandBytes> BuildCommand(ChannelCommand command, int16_t ch, int16_t param);

inline std::string_view AsText(const CommandBytes& bytes) {
  return std::string_view(bytes.data(), bytes.size());
}

}  // namespace harkline
