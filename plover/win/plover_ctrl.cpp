#include "plover_ctrl.h"

#include <exception>
#include <string>
#include <vector>

#include "ax/bstr.h"
#include "ax/call_adapter.h"
#include "ax/module.h"
#include "conversions.h"
#include "delay_time.h"
#include "plover_extent.h"
#include "plover_face.h"
#include "win32_installer_services.h"

namespace plover {
namespace {

std::u16string U16(BSTR text) { return ax::ToU16(text); }

// The serial layer of this library does not need the serial control's file, so a failed
// installation (no embedded copy, a folder that cannot be written) leaves the control
// working and is not reported to the container.
void InstallSerialControl() {
  try {
    Win32InstallerServices services(ax::ModuleInstance());
    EnsureSerialControl(services, kSerialControlFile, kSerialControlResource);
  } catch (const std::exception&) {
  }
}

}  // namespace

CPloverCtrl::CPloverCtrl()
    : Control({&CLSID_Plover, &DIID___Plover, kExtentHimetric, ax::kWindowedControlMiscStatus}),
      messageBox_([this] { return InPlaceWindow(); }),
      events_([this] { FireEvent(DISPID_CARDEVENT); }),
      session_({port_, clock_, pump_, codePage_, messageBox_, events_}) {
  // Every Plover control declares its thread's controls safe for scripting and for
  // initialisation as it is made, before a container asks.
  safety::MarkThreadSafe();
  InstallSerialControl();
  port_.SetOnComm([this] { OnPortNotification(); });
}

HRESULT CPloverCtrl::Create(REFIID iid, void** object) { return ax::CreateAndQuery<CPloverCtrl>(iid, object); }

HRESULT CPloverCtrl::ForwardCommand(ReaderCommand command, std::initializer_list<BSTR> arguments, BSTR* result) {
  return ax::CallForText(Self(), result, [&] {
    std::vector<std::u16string> texts;
    for (BSTR argument : arguments) texts.push_back(U16(argument));
    return session_.Run(command, texts);
  });
}

HRESULT CPloverCtrl::ForwardCommandWithoutResult(ReaderCommand command) {
  return ax::Call(Self(), [&] {
    session_.Run(command, {});
    return S_OK;
  });
}

void CPloverCtrl::OnPortNotification() {
  // A page may let the control go from its cardEvent handler while the port is still
  // inside this notification.
  DeliverNotification([this] { session_.OnComm(); });
}

STDMETHODIMP CPloverCtrl::funHexToStr(BSTR strData, BSTR* result) {
  return ax::CallForText(Self(), result, [&] { return plover::funHexToStr(codePage_, U16(strData)); });
}

STDMETHODIMP CPloverCtrl::funGetCharHex(BSTR strIn, BSTR* result) {
  return ax::CallForText(Self(), result, [&] { return plover::funGetCharHex(codePage_, U16(strIn)); });
}

STDMETHODIMP CPloverCtrl::FunGetEveData(VARIANT* result) {
  return ax::CallForTextVariant(Self(), result, [&] { return session_.FunGetEveData(); });
}

STDMETHODIMP CPloverCtrl::DecToHex0(BSTR strNum, BSTR* result) {
  return ax::CallForText(Self(), result, [&] { return plover::DecToHex0(U16(strNum)); });
}

STDMETHODIMP CPloverCtrl::HexToDec(BSTR decNumber, BSTR* result) {
  return ax::CallForText(Self(), result, [&] { return plover::HexToDec(U16(decNumber)); });
}

STDMETHODIMP CPloverCtrl::DelayTime(LONG num) {
  return ax::Call(Self(), [&] {
    plover::DelayTime(clock_, pump_, static_cast<int32_t>(num));
    return S_OK;
  });
}

STDMETHODIMP CPloverCtrl::OpenPort1(BSTR i_port, BSTR i_rate, VARIANT_BOOL* result) {
  return ax::CallForBool(Self(), result, [&] { return session_.OpenPort1(U16(i_port), U16(i_rate)); });
}

STDMETHODIMP CPloverCtrl::OpenPort2(BSTR i_port, BSTR i_rate, VARIANT_BOOL* result) {
  return ax::CallForBool(Self(), result, [&] { return session_.OpenPort2(U16(i_port), U16(i_rate)); });
}

STDMETHODIMP CPloverCtrl::closePort(VARIANT_BOOL* result) {
  return ax::CallForBool(Self(), result, [&] { return session_.closePort(); });
}

void CPloverCtrl::OnDraw(HDC dc, const RECT& bounds) { DrawPloverFace(dc, bounds); }

}  // namespace plover
