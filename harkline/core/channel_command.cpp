#include "harkline/core/channel_command.h"

#include <cstdio>
#include <cstring>

namespace harkline {
namespace {

// Renders `value` zero-padded to `width` and copies only the first `width` characters
// into `out`: a longer text (a negative number) is cut, never allowed to spill over.
void PutField(char* out, int width, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  std::memcpy(out, text, static_cast<std::size_t>(width));
}

}  // namespace

std::optional<CommandBytes> BuildCommand(ChannelCommand command, int16_t ch, int16_t param) {
  if (ch > kMaxChannel || param > kMaxVoc) return std::nullopt;
  CommandBytes bytes{};
  bytes[0] = static_cast<char>(command);
  PutField(&bytes[1], 3, ch);
  PutField(&bytes[4], 4, param);
  return bytes;
}

}  // namespace harkline
