#pragma once
// The serial port over the Win32 comm API: \\.\COMn opened for overlapped I/O with the
// control's buffer sizes, the line settings and no handshaking; Output queues an
// overlapped write and returns at once; received bytes are gathered by a watcher thread
// (win32_receive_watcher.h: a thread and a lock, because under Wine the comm API cannot
// say when bytes arrive on a pseudo-terminal), so InBufferCount and Input never wait for
// the device; the receive notification runs from a hidden window, that is, on the port's
// thread and only while it dispatches messages.
//
// Every call, and the destruction, belong on the thread that made the port (the control's
// thread). The receive handler must not destroy the port it is called from.
#include <windows.h>

#include <list>
#include <memory>

#include "serial/comm_port_base.h"
#include "win/unique_handle.h"
#include "serial/win32_receive_watcher.h"
#include "win/notify_window.h"

namespace serial {

class Win32CommPort final : public CommPortBase {
 public:
  // Raises std::runtime_error when the hidden window or the arrival event cannot be made.
  Win32CommPort();
  ~Win32CommPort() override;

  // Signalled (auto-reset) whenever bytes have arrived at the open port; the handle lives
  // as long as the port object, across closing and reopening.
  HANDLE ArrivalEvent() const { return arrival_.get(); }

 private:
  struct PendingWrite {
    Bytes data;
    win::UniqueHandle done;
    OVERLAPPED overlapped{};
  };

  void DeviceOpen(int16_t number, const Settings& settings) override;
  void DeviceClose() noexcept override;
  void DeviceApplySettings(const Settings& settings) override;
  void DeviceWrite(const Bytes& bytes) override;
  int DeviceWaiting() override;
  Bytes DeviceTake(size_t maxCount) override;

  bool OnWindowMessage(UINT message);
  void ForgetFinishedWrites();
  void FinishWrites() noexcept;

  win::UniqueHandle arrival_;
  win::NotifyWindow window_;
  win::UniqueHandle device_;
  std::unique_ptr<ReceiveWatcher> watcher_;  // after device_: it goes first
  std::list<std::unique_ptr<PendingWrite>> writes_;
};

}  // namespace serial
