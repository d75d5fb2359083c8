#include "serial/win32_clock.h"

#include <windows.h>
#include <mmsystem.h>

namespace serial {

uint32_t Win32Clock::NowMs() { return timeGetTime(); }

}  // namespace serial
