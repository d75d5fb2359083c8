#pragma once
// The serial port as the controls use it: the properties of a serial communications
// control (port number, line settings, input length and mode, receive threshold,
// open state, output, waiting-byte count, input, last event) and its receive
// notification. Cores are written against this interface; the Win32 adapter
// (win32_comm_port.h) drives a real \\.\COMn, and tests use scripted fakes.
//
// Every failing operation throws rt::RuntimeError with the serial control's number
// and description (see comm_errors.h), so a trapping caller can show the text and an
// untrapped one can hand it to the script.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace serial {

using Bytes = std::vector<uint8_t>;

// Values of CommEvent.
enum CommEventCode : int16_t {
  kEvNone = 0,
  kEvSend = 1,
  kEvReceive = 2,
};

// Values of InputMode.
enum InputModeValue : int16_t {
  kInputModeText = 0,
  kInputModeBinary = 1,
};

class CommPort {
 public:
  virtual ~CommPort() = default;

  // Port number 1..255; an invalid number is rejected at the latest on opening.
  virtual void SetCommPort(int16_t number) = 0;
  virtual int16_t CommPortNumber() const = 0;
  // "9600,N,8,1" and the like; a text the port cannot use is rejected here.
  virtual void SetSettings(const std::string& settings) = 0;
  // 0: a read takes every waiting byte; n > 0: at most n bytes.
  virtual void SetInputLen(int16_t length) = 0;
  virtual void SetInputMode(int16_t mode) = 0;
  // 0: no receive notification; n > 0: one once n or more bytes are waiting.
  virtual void SetRThreshold(int16_t threshold) = 0;

  virtual bool PortOpen() const = 0;
  virtual void SetPortOpen(bool open) = 0;

  // Queues the bytes for sending and returns at once.
  virtual void Output(const Bytes& bytes) = 0;
  // Number of received bytes waiting.
  virtual int InBufferCount() = 0;
  // Takes and removes the waiting bytes (all of them, or InputLen at most).
  virtual Bytes Input() = 0;
  // Code of the notification being delivered (kEvReceive inside a receive notification).
  virtual int16_t CommEvent() const = 0;

  // The receive notification. The port calls it only from the message dispatch of the
  // thread that owns it, once RThreshold or more bytes are waiting, never from inside
  // one of the calls above.
  void SetOnComm(std::function<void()> handler) { onComm_ = std::move(handler); }

 protected:
  void NotifyComm() {
    if (onComm_) onComm_();
  }

 private:
  std::function<void()> onComm_;
};

// Time and message dispatch for code that waits on the port without blocking the
// thread's window messages.
class Clock {
 public:
  virtual ~Clock() = default;
  // The system's 32-bit millisecond counter; differences are taken modulo 2^32.
  virtual uint32_t NowMs() = 0;
};

class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // One pass of dispatch of the window messages waiting for this thread.
  virtual void DispatchPending() = 0;
  // Sleeps until bytes arrive at the port, a message is posted to the thread, or
  // maxMs passes, whichever is first. Dispatches nothing itself.
  virtual void Idle(uint32_t maxMs) = 0;
};

}  // namespace serial
