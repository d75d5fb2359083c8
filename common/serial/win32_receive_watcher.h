#pragma once
// Learns that bytes arrived at an open comm port without polling it. Wine's comm driver
// cannot say so on a pseudo-terminal (WaitCommEvent completes at once with an empty mask,
// and a read meant to return at once never does when nothing is there), but a plain read
// that waits for one byte wakes within a millisecond and costs nothing while it waits. So
// a thread of the port's own keeps such a read pending, moves what arrives into a buffer
// of its own, and tells the port's thread by a posted message (for the receive
// notification) and by an event (for waits that want to wake on bytes).
//
// The thread and the lock on the buffer are the price of that measured need: the lock
// guards only the buffer and is held only to copy bytes in or out. The thread never runs
// the control's code; the receive notification runs on the port's thread when it
// dispatches the posted message, as every other call of the port does.
//
// The buffer holds at most kCapacity bytes, like the control's receive buffer. When it is
// full the watcher stops reading until bytes are taken, so the device's own buffer and the
// sender's flow absorb the rest: nothing is dropped.
#include <windows.h>

#include <cstddef>

#include "serial/comm_port.h"
#include "win/unique_handle.h"

namespace serial {

class ReceiveWatcher {
 public:
  static constexpr size_t kCapacity = 1024;

  // `device` was opened with FILE_FLAG_OVERLAPPED and all read time-outs zero (a read
  // waits until it has every byte it asked for); it must outlive the watcher.
  // After every arrival the watcher sets `arrivalEvent` and, unless a message it posted
  // is still unhandled, posts `message` to `window`.
  // Raises the control's 8012 when the thread or its events cannot be made.
  ReceiveWatcher(HANDLE device, HANDLE arrivalEvent, HWND window, UINT message);
  // Cancels the pending read and waits for the thread to end: no message is posted after.
  ~ReceiveWatcher();
  ReceiveWatcher(const ReceiveWatcher&) = delete;
  ReceiveWatcher& operator=(const ReceiveWatcher&) = delete;

  int Waiting() const;
  // The oldest waiting bytes, at most maxCount of them (0: all).
  Bytes Take(size_t maxCount);
  // The port's thread calls this on handling the message, before it counts the bytes:
  // an arrival after this point posts a new message.
  void MessageHandled();

 private:
  enum class ReadOutcome { kDone, kFailed, kStopped };

  static unsigned __stdcall ThreadMain(void* self);
  void Run();
  bool WaitForRoom();
  bool Pause();
  ReadOutcome Read(uint8_t* into, DWORD count, DWORD& got);
  void Deliver(const Bytes& chunk);
  size_t Room() const;

  HANDLE device_;
  HANDLE arrivalEvent_;
  HWND window_;
  UINT message_;
  win::UniqueHandle stop_;
  win::UniqueHandle room_;
  win::UniqueHandle readDone_;
  mutable SRWLOCK lock_ = SRWLOCK_INIT;
  Bytes buffer_;
  volatile LONG messagePosted_ = 0;
  win::UniqueHandle thread_;
};

}  // namespace serial
