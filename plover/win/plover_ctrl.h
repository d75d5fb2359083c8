#pragma once
// The contactless card reader/writer as an ActiveX control: the dual interface _Plover
// over the reader session (reader_session.h) and the text conversions, the event
// cardEvent, its face and its scripting-safety answers. Nothing here decides a result:
// every method translates its automation arguments, calls the core and translates back
// (ax/call_adapter.h); the reader commands' methods come from the member list.
#include <initializer_list>

#include "Plover_idl.h"
#include "ax/control.h"
#include "ax/dispatch.h"
#include "command_forwards.h"
#include "container_events.h"
#include "reader_session.h"
#include "safety/win/object_safety.h"
#include "serial/win32_clock.h"
#include "serial/win32_comm_port.h"
#include "serial/win32_message_pump.h"
#include "win/win32_code_page.h"
#include "win32_message_box.h"

namespace plover {

class CPloverCtrl final : public ax::Control<CPloverCtrl, ax::DispatchImpl<_Plover, IID__Plover>,
                                             ax::Implements<safety::ObjectSafetyImpl, IID_IObjectSafety>> {
 public:
  CPloverCtrl();
  static HRESULT Create(REFIID iid, void** object);

  // _Plover: the members with code of their own...
  STDMETHODIMP funHexToStr(BSTR strData, BSTR* result) override;
  STDMETHODIMP funGetCharHex(BSTR strIn, BSTR* result) override;
  STDMETHODIMP FunGetEveData(VARIANT* result) override;
  STDMETHODIMP DecToHex0(BSTR strNum, BSTR* result) override;
  STDMETHODIMP HexToDec(BSTR decNumber, BSTR* result) override;
  STDMETHODIMP DelayTime(LONG num) override;
  STDMETHODIMP OpenPort1(BSTR i_port, BSTR i_rate, VARIANT_BOOL* result) override;
  STDMETHODIMP OpenPort2(BSTR i_port, BSTR i_rate, VARIANT_BOOL* result) override;
  STDMETHODIMP closePort(VARIANT_BOOL* result) override;
  // ...and every reader command of the member list.
  PLOVER_MEMBERS(PLOVER_SKIP_OWN_MEMBER, PLOVER_COMMAND_FORWARD)

 protected:
  void OnDraw(HDC dc, const RECT& bounds) override;

 private:
  // The control as the call adapter keeps it alive.
  IUnknown* Self() { return static_cast<_Plover*>(this); }
  // The forwards of the reader commands (command_forwards.h).
  HRESULT ForwardCommand(ReaderCommand command, std::initializer_list<BSTR> arguments, BSTR* result);
  HRESULT ForwardCommandWithoutResult(ReaderCommand command);
  void OnPortNotification();

  // What the session holds references to; declared before the session.
  serial::Win32CommPort port_;
  serial::Win32Clock clock_;
  // Waits wake for posted messages (and time) only. Every arrival at the port posts one,
  // so none is missed, and the port's notification is already queued when a wait wakes:
  // in event mode the receive handler gets a reply of 8 bytes or more before the command
  // looks at the buffer again. (Waking on the port's arrival event as well would let the
  // command see the bytes in the moment before the notification is posted.)
  serial::Win32MessagePump pump_{nullptr};
  win::Win32CodePage codePage_;  // the system's ANSI code page, read at run time
  Win32MessageBox messageBox_;
  ContainerEvents events_;
  ReaderSession session_;
};

}  // namespace plover
