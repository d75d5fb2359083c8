#pragma once
// The rules of the serial control that do not depend on the device: which property values
// are valid, what may change while the port is open, which operations need an open port,
// and when the receive notification fires. An adapter derives from it and supplies the
// device operations; everything it raises carries the control's numbers (comm_errors.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "serial/comm_port.h"
#include "serial/settings.h"

namespace serial {

class CommPortBase : public CommPort {
 public:
  // 1..255, only while closed (8002 for a number outside, 8000 while open).
  void SetCommPort(int16_t number) override;
  int16_t CommPortNumber() const override { return number_; }
  // Valid texts only (380); while open the new settings are applied to the device at once
  // and kept only if the device takes them.
  void SetSettings(const std::string& settings) override;
  void SetInputLen(int16_t length) override;     // 0 or more (380)
  void SetInputMode(int16_t mode) override;      // text 0 or binary 1 (380)
  void SetRThreshold(int16_t threshold) override;  // 0 or more (380)

  bool PortOpen() const override { return open_; }
  // Opening an open port raises 8005; closing a closed one does nothing.
  void SetPortOpen(bool open) override;

  // These three need an open port (8018).
  void Output(const Bytes& bytes) override;
  int InBufferCount() override;
  Bytes Input() override;
  int16_t CommEvent() const override { return commEvent_; }

  const Settings& LineSettings() const { return settings_; }
  int16_t InputLen() const { return inputLen_; }
  int16_t InputMode() const { return inputMode_; }
  int16_t RThreshold() const { return threshold_; }

 protected:
  static constexpr int kMaxReceiveNesting = 8;

  CommPortBase() = default;
  CommPortBase(const CommPortBase&) = delete;
  CommPortBase& operator=(const CommPortBase&) = delete;

  // The adapter calls this from the message dispatch of the port's thread whenever bytes
  // have arrived. With RThreshold > 0 and at least that many bytes waiting it delivers the
  // receive notification: CommEvent reads kEvReceive while the handler runs and kEvNone
  // after. A handler that dispatches messages (a command run from the page's event
  // handler waits that way) gets the next notification nested inside it, as the serial
  // control delivers it; pages in event mode rely on that. Nesting stops at
  // kMaxReceiveNesting handlers running at once, so a flood cannot exhaust the stack:
  // an arrival past that depth is checked again once the innermost handler returns. A
  // failure thrown by the handler ends there: nothing above the dispatch could take it.
  void ReceiveArrived();

  // Destructors of adapters call this: the device hooks are gone by the time this base
  // class is destroyed.
  void CloseBeforeDestruction() noexcept;

  // Device operations. Open, ApplySettings and Write raise rt::RuntimeError with the
  // control's numbers; Close must not fail.
  virtual void DeviceOpen(int16_t number, const Settings& settings) = 0;
  virtual void DeviceClose() noexcept = 0;
  virtual void DeviceApplySettings(const Settings& settings) = 0;
  virtual void DeviceWrite(const Bytes& bytes) = 0;
  virtual int DeviceWaiting() = 0;
  // Takes the oldest waiting bytes, at most maxCount of them (0: all).
  virtual Bytes DeviceTake(size_t maxCount) = 0;

 private:
  void RequireOpen() const;
  bool ReceiveDue();

  int16_t number_ = 1;
  Settings settings_;
  int16_t inputLen_ = 0;
  int16_t inputMode_ = kInputModeText;
  int16_t threshold_ = 0;
  bool open_ = false;
  int16_t commEvent_ = kEvNone;
  int delivering_ = 0;  // receive handlers running, nested
  bool arrivedPastNesting_ = false;
};

}  // namespace serial
