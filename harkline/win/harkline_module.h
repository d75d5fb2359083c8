#pragma once
// The Harkline library's own start-up: Windows Sockets 1.1 while it is loaded
// (add_control's PROCESS_STARTUP and PROCESS_SHUTDOWN in CMakeLists.txt).

namespace harkline {

// Windows Sockets 1.1 and nothing else; without it the library does not load.
bool StartSockets();
// Gives the sockets back and unregisters the notification window's class.
void StopSockets();

}  // namespace harkline
