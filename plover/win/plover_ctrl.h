#pragma once
// The contactless card reader/writer as an ActiveX control: the dual interface _Plover
// over the reader session (reader_session.h) and the text conversions, the event
// cardEvent, its face and its scripting-safety answers. Nothing here decides a result:
// every method translates its automation arguments, calls the core and translates back.
#include "Plover_idl.h"
#include "ax/control.h"
#include "ax/dispatch.h"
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

  // _Plover
  STDMETHODIMP funHexToStr(BSTR strData, BSTR* result) override;
  STDMETHODIMP funGetCharHex(BSTR strIn, BSTR* result) override;
  STDMETHODIMP FunGetEveData(VARIANT* result) override;
  STDMETHODIMP DecToHex0(BSTR strNum, BSTR* result) override;
  STDMETHODIMP HexToDec(BSTR decNumber, BSTR* result) override;
  STDMETHODIMP DelayTime(LONG num) override;
  STDMETHODIMP OpenPort1(BSTR i_port, BSTR i_rate, VARIANT_BOOL* result) override;
  STDMETHODIMP OpenPort2(BSTR i_port, BSTR i_rate, VARIANT_BOOL* result) override;
  STDMETHODIMP closePort(VARIANT_BOOL* result) override;
  STDMETHODIMP FunBeepLED(BSTR strBeepNum, BSTR strBeepTime, BSTR strBeepDelay, BSTR strLEDTime,
                          BSTR* result) override;
  STDMETHODIMP FunCloseCard() override;
  STDMETHODIMP FunDownPass(BSTR bSection, BSTR strPassAB, BSTR strPass, BSTR* result) override;
  STDMETHODIMP FunSavePass(BSTR* result) override;
  STDMETHODIMP FunWrite(BSTR strBlock, BSTR strPassAB, BSTR strPass, BSTR strWnum, BSTR* result) override;
  STDMETHODIMP FunWriteTwo(BSTR strBlock, BSTR strPassAB, BSTR strWnum, BSTR* result) override;
  STDMETHODIMP FunWriteAdd(BSTR strIn, BSTR strAdd, BSTR strBlock, BSTR strPassAB, BSTR strPass,
                           BSTR* result) override;
  STDMETHODIMP FunWriteAddTwo(BSTR strIn, BSTR strAdd, BSTR strBlock, BSTR strPassAB, BSTR* result) override;
  STDMETHODIMP FunRead(BSTR strBlock, BSTR strPassAB, BSTR strPass, BSTR* result) override;
  STDMETHODIMP FunReadTwo(BSTR strBlock, BSTR passAB, BSTR* result) override;
  STDMETHODIMP FunShowLCD(BSTR strShow, BSTR* result) override;
  STDMETHODIMP FunWriteNum(BSTR strInData, BSTR strBlock, BSTR strPassAB, BSTR strPass, BSTR* result) override;
  STDMETHODIMP FunWriteNumTwo(BSTR strInData, BSTR strBlock, BSTR strPassAB, BSTR* result) override;
  STDMETHODIMP FunFindCard(BSTR strFindType, BSTR* result) override;

 protected:
  void OnDraw(HDC dc, const RECT& bounds) override;

 private:
  // Runs a method body with the error translation of the kit, keeping the control alive
  // while it runs: its waits dispatch messages, and a page's event handler may drop the
  // control meanwhile. (Invoke holds the control too; this covers a caller bound early,
  // which calls the dual interface's methods directly.)
  template <typename Body>
  HRESULT Call(Body&& body);
  // The same for a method whose result is a text.
  template <typename Body>
  HRESULT CallForText(BSTR* result, Body&& body);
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
