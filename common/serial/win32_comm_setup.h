#pragma once
// Translation between the serial layer and the Win32 comm API: the device name of a port
// number, the open failures as the control's errors, and the line settings as a DCB.
#include <windows.h>

#include <string>

#include "text/runtime_error.h"
#include "serial/settings.h"

namespace serial {

// \\.\COMn, the form that reaches every port number (COM10 and above included).
std::wstring DeviceNameOf(int number);

// The control's error for a failed CreateFile: a port that is held by another program or
// refused to us is "not available" (8010); any other failure means no usable port of that
// number (8002).
const rt::ErrorKind& OpenErrorOf(DWORD win32Error);

// Fills the line fields of `dcb` from `settings`, with no handshaking of any kind: no
// RTS/CTS or DTR/DSR flow control, no XON/XOFF, no character replacement. DTR and RTS are
// held on, since some readers take their power or their "host ready" from them.
void FillDcb(const Settings& settings, DCB& dcb);

}  // namespace serial
