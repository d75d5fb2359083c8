#pragma once
// The call-monitoring control: the dispatch interface _DHarkline over the monitor's
// logic, its two events, its face, its persisted version and extent, its property page.
#include <winsock2.h>

#include "Harkline_idl.h"
#include "ax/shell_control.h"
#include "debug_output_sink.h"
#include "ax/dispatch_table.h"
#include "harkline/core/call_monitor.h"
#include "win/notify_window.h"
#include "win/win32_code_page.h"
#include "win32_host_resolver.h"
#include "win32_monitor_socket.h"
#include "win32_wave_out.h"

namespace harkline {

class CHarklineCtrl final
    : public ax::ShellControl<CHarklineCtrl, ax::Implements<IDispatch, IID_IDispatch, DIID__DHarkline>>,
      private MonitorEvents {
 public:
  CHarklineCtrl();
  ~CHarklineCtrl() override;
  static HRESULT Create(REFIID iid, void** object);

  // IDispatch of _DHarkline
  AX_DISPATCH_TABLE_METHODS

 private:
  // MonitorEvents: fired to the page's sinks.
  void OnConnectSvr(int16_t Code) override;
  void OnSvrClose() override;
  bool OnNotification(UINT message, WPARAM wParam, LPARAM lParam);
  std::vector<ax::DispatchEntry> DispatchEntries();

  // What the notification window calls is made before it: the window receives messages
  // from its creation on.
  Win32MonitorSocket m_socket;  // the control's one socket
  Win32WaveOut waveOut_;
  Win32HostResolver resolver_;
  DebugOutputSink debug_;
  win::Win32CodePage codePage_{936};
  ax::DispatchTable dispatch_;
  CallMonitor monitor_;  // the connection, the commands and the audio
  win::NotifyWindow notifyWindow_;
};

}  // namespace harkline
