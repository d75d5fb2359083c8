#pragma once
// One exchange with the reader: send the frame, wait for the reply within the profile's
// limits, read it, and build the result text (code text, separator, hex of every byte
// read). Nothing waiting is discarded before sending: earlier bytes count as the start
// of the reply. Waits dispatch the thread's pending messages between polls and sleep
// (MessagePump::Idle) instead of spinning. Port failures and a test of a reply byte
// that was not received raise rt::RuntimeError.
#include <string>
#include <vector>

#include "command_profile.h"
#include "serial_link.h"
#include "services.h"
#include "text/code_page.h"

namespace plover {

// The exchange of `profile` with its data as given. A profile that awaits no reply is
// sent and gives empty text.
std::u16string RunCommand(SerialLink& link, const CommandProfile& profile);

// What a call of a reader command runs over: the link, the code page of display texts
// and the message box of its trap.
struct CommandContext {
  SerialLink& link;
  const text::CodePage& codePage;
  MessageBoxService& messageBox;
};

// A call of the command with the method's text arguments: reads them as the profile's
// parameters lay out, then runs the exchange inside the profile's trap. A trapped
// command never lets rt::RuntimeError out (its failure shows one message box with the
// description and gives the error result, nothing retried, the port left as it is); an
// untrapped one lets it reach the caller. The byte read first is outside the trap, and a
// refused amount gives its text without sending.
std::u16string RunCommand(const CommandContext& context, const CommandProfile& profile,
                          const std::vector<std::u16string>& arguments);

}  // namespace plover
