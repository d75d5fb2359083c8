#pragma once
// The sound output over the waveOut functions on the wave mapper. The device posts its
// open, done and close notifications to the control's notification window.
#include <windows.h>
#include <mmsystem.h>

#include <functional>

#include "harkline/core/wave_out_device.h"
#include "win/notify_window.h"

namespace harkline {

class Win32WaveOut final : public WaveOutDevice {
 public:
  enum class Notification { kOpen, kDone, kClose };
  using Listener = std::function<void(Notification, WaveHandle, BlockId)>;

  explicit Win32WaveOut(win::NotifyWindow& window) : window_(window) {}
  void SetListener(Listener listener) { listener_ = std::move(listener); }
  // Called by the window's handler; true when the message was the device's.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  int Open(const WaveFormat& format, WaveHandle& device) override;
  int PrepareHeader(WaveHandle device, AudioBlock& block) override;
  int Write(WaveHandle device, AudioBlock& block) override;
  void UnprepareHeader(WaveHandle device, AudioBlock& block) override;
  void Pause(WaveHandle device) override;
  void Reset(WaveHandle device) override;
  void Close(WaveHandle device) override;

 private:
  win::NotifyWindow& window_;
  Listener listener_;
};

}  // namespace harkline
