#pragma once
// The reader's own feedback and card-presence commands: find a card, close it, sound
// the beeper and light the LED, show a text on the LCD. Each is one exchange through
// RunCommand (FunCloseCard only sends).
#include <string>

#include "ports.h"
#include "serial_link.h"
#include "text/code_page.h"

namespace plover {

// AA FF 70 <search mode> chk. Untrapped: a mode text outside 0..255 or a closed port
// raises rt::RuntimeError to the caller.
std::u16string FunFindCard(SerialLink& link, const std::u16string& strFindType);

// AA FF 40 15, sent and not awaited; whatever the reader answers stays in the buffer.
// Untrapped.
void FunCloseCard(SerialLink& link);

// AA FF B0 <count> <time> <delay> <LED time> chk. Trapped: a failure shows the box and
// gives "0 ".
std::u16string FunBeepLED(SerialLink& link, MessageBoxPort& box, const std::u16string& strBeepNum,
                          const std::u16string& strBeepTime, const std::u16string& strBeepDelay,
                          const std::u16string& strLEDTime);

// AA FF C0 <32 display bytes, blank-padded> chk. Trapped: a failure shows the box and
// gives "False".
std::u16string FunShowLCD(SerialLink& link, const text::CodePage& codePage, MessageBoxPort& box,
                          const std::u16string& strShow);

}  // namespace plover
