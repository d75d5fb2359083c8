#pragma once
// Dispatches the host thread's window messages, sleeping in MsgWaitForMultipleObjectsEx
// between them, until a condition holds or a deadline passes. Controls on this thread
// get their timers, socket and port notifications through this loop, as in a browser.
#include <windows.h>

#include <functional>

namespace host {

// Returns true as soon as `done` holds (it is checked before the first wait and after
// every batch of messages), false when `timeout_ms` passed first. `poll_ms` bounds each
// sleep for conditions that no message announces (a file appearing).
bool PumpUntil(DWORD timeout_ms, const std::function<bool()>& done, DWORD poll_ms = INFINITE);

}  // namespace host
