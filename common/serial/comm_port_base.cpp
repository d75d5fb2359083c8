#include "serial/comm_port_base.h"

#include "serial/comm_errors.h"

namespace serial {

void CommPortBase::SetCommPort(int16_t number) {
  if (open_) rt::Raise(kErrPortOpen);
  if (number < 1 || number > 255) rt::Raise(kErrPortInvalid);
  number_ = number;
}

void CommPortBase::SetSettings(const std::string& text) {
  const Settings settings = ParseSettings(text);
  if (open_) DeviceApplySettings(settings);
  settings_ = settings;
}

void CommPortBase::SetInputLen(int16_t length) {
  if (length < 0) rt::Raise(kErrInvalidPropertyValue);
  inputLen_ = length;
}

void CommPortBase::SetInputMode(int16_t mode) {
  if (mode != kInputModeText && mode != kInputModeBinary) rt::Raise(kErrInvalidPropertyValue);
  inputMode_ = mode;
}

void CommPortBase::SetRThreshold(int16_t threshold) {
  if (threshold < 0) rt::Raise(kErrInvalidPropertyValue);
  threshold_ = threshold;
}

void CommPortBase::SetPortOpen(bool open) {
  if (open == open_) {
    if (open) rt::Raise(kErrPortAlreadyOpen);
    return;
  }
  if (open) {
    DeviceOpen(number_, settings_);
    open_ = true;
  } else {
    open_ = false;
    DeviceClose();
  }
}

void CommPortBase::Output(const Bytes& bytes) {
  RequireOpen();
  if (!bytes.empty()) DeviceWrite(bytes);
}

int CommPortBase::InBufferCount() {
  RequireOpen();
  return DeviceWaiting();
}

Bytes CommPortBase::Input() {
  RequireOpen();
  return DeviceTake(static_cast<size_t>(inputLen_));
}

void CommPortBase::RequireOpen() const {
  if (!open_) rt::Raise(kErrPortNotOpen);
}

bool CommPortBase::ReceiveDue() {
  return open_ && threshold_ > 0 && DeviceWaiting() >= threshold_;
}

void CommPortBase::ReceiveArrived() {
  if (delivering_ >= kMaxReceiveNesting) {
    arrivedPastNesting_ = true;
    return;
  }
  do {
    arrivedPastNesting_ = false;
    if (!ReceiveDue()) return;
    ++delivering_;
    commEvent_ = kEvReceive;
    try {
      NotifyComm();
    } catch (...) {
      // The handler runs inside a window procedure; letting this unwind into the system's
      // dispatch would end the process.
    }
    // Back in the handler that this one nested in, if any, which still reads its code.
    --delivering_;
    commEvent_ = delivering_ > 0 ? kEvReceive : kEvNone;
  } while (arrivedPastNesting_);
}

void CommPortBase::CloseBeforeDestruction() noexcept {
  if (!open_) return;
  open_ = false;
  DeviceClose();
}

}  // namespace serial
