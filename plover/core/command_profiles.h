#pragma once
// Every reader command as a profile (plover_members.h has the rows): its member, the
// layout of its arguments, its command byte, waits, status rows, result texts and trap.
#include "command_profile.h"
#include "plover_members.h"

namespace plover {

// The reader commands, named for their members of _Plover.
enum class ReaderCommand {
#define PLOVER_SKIP_OWN(member, dispid, parameters, result)
#define PLOVER_COMMAND_NAME(member, dispid, arguments, result, profile) member,
  PLOVER_MEMBERS(PLOVER_SKIP_OWN, PLOVER_COMMAND_NAME)
#undef PLOVER_COMMAND_NAME
#undef PLOVER_SKIP_OWN
};

// The profile of `command`, with no data yet.
const CommandProfile& ProfileOf(ReaderCommand command);

// The close-card command byte: it is only sent, never awaited.
inline constexpr uint8_t kCloseCardCommand = 0x40;

// A failed LCD or value-block write tells the script with the text of a false boolean.
inline constexpr char16_t kFalseText[] = u"False";

}  // namespace plover
