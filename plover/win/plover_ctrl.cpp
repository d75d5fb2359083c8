#include "plover_ctrl.h"

#include <exception>
#include <utility>

#include "ax/bstr.h"
#include "win/com_ptr.h"
#include "ax/errors.h"
#include "ax/module.h"
#include "conversions.h"
#include "delay_time.h"
#include "plover_extent.h"
#include "plover_face.h"
#include "win32_installer_services.h"

namespace plover {
namespace {

VARIANT_BOOL AsVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// A new automation string for an out-parameter. The whole text goes in, embedded NULs too.
HRESULT PutText(const std::u16string& text, BSTR* result) {
  *result = ax::NewBstr(text);
  return *result ? S_OK : E_OUTOFMEMORY;
}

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

template <typename Body>
HRESULT CPloverCtrl::Call(Body&& body) {
  const win::ComPtr<IOleObject> keepAlive(static_cast<IOleObject*>(this));
  return ax::Guard(std::forward<Body>(body));
}

template <typename Body>
HRESULT CPloverCtrl::CallForText(BSTR* result, Body&& body) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return Call([&] { return PutText(body(), result); });
}

void CPloverCtrl::OnPortNotification() {
  // A page may let the control go from its cardEvent handler while the port is still
  // inside this notification.
  DeliverNotification([this] { session_.OnComm(); });
}

STDMETHODIMP CPloverCtrl::funHexToStr(BSTR strData, BSTR* result) {
  return CallForText(result, [&] { return plover::funHexToStr(codePage_, U16(strData)); });
}

STDMETHODIMP CPloverCtrl::funGetCharHex(BSTR strIn, BSTR* result) {
  return CallForText(result, [&] { return plover::funGetCharHex(codePage_, U16(strIn)); });
}

STDMETHODIMP CPloverCtrl::FunGetEveData(VARIANT* result) {
  if (!result) return E_POINTER;
  VariantInit(result);
  return Call([&] {
    BSTR text = nullptr;
    const HRESULT hr = PutText(session_.FunGetEveData(), &text);
    if (FAILED(hr)) return hr;
    V_VT(result) = VT_BSTR;
    V_BSTR(result) = text;
    return S_OK;
  });
}

STDMETHODIMP CPloverCtrl::DecToHex0(BSTR strNum, BSTR* result) {
  return CallForText(result, [&] { return plover::DecToHex0(U16(strNum)); });
}

STDMETHODIMP CPloverCtrl::HexToDec(BSTR decNumber, BSTR* result) {
  return CallForText(result, [&] { return plover::HexToDec(U16(decNumber)); });
}

STDMETHODIMP CPloverCtrl::DelayTime(LONG num) {
  return Call([&] {
    plover::DelayTime(clock_, pump_, static_cast<int32_t>(num));
    return S_OK;
  });
}

STDMETHODIMP CPloverCtrl::OpenPort1(BSTR i_port, BSTR i_rate, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  return Call([&] {
    *result = AsVariantBool(session_.OpenPort1(U16(i_port), U16(i_rate)));
    return S_OK;
  });
}

STDMETHODIMP CPloverCtrl::OpenPort2(BSTR i_port, BSTR i_rate, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  return Call([&] {
    *result = AsVariantBool(session_.OpenPort2(U16(i_port), U16(i_rate)));
    return S_OK;
  });
}

STDMETHODIMP CPloverCtrl::closePort(VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  return Call([&] {
    *result = AsVariantBool(session_.closePort());
    return S_OK;
  });
}

STDMETHODIMP CPloverCtrl::FunBeepLED(BSTR strBeepNum, BSTR strBeepTime, BSTR strBeepDelay, BSTR strLEDTime,
                                     BSTR* result) {
  return CallForText(result, [&] {
    return session_.FunBeepLED(U16(strBeepNum), U16(strBeepTime), U16(strBeepDelay), U16(strLEDTime));
  });
}

STDMETHODIMP CPloverCtrl::FunCloseCard() {
  return Call([&] {
    session_.FunCloseCard();
    return S_OK;
  });
}

STDMETHODIMP CPloverCtrl::FunDownPass(BSTR bSection, BSTR strPassAB, BSTR strPass, BSTR* result) {
  return CallForText(result, [&] { return session_.FunDownPass(U16(bSection), U16(strPassAB), U16(strPass)); });
}

STDMETHODIMP CPloverCtrl::FunSavePass(BSTR* result) {
  return CallForText(result, [&] { return session_.FunSavePass(); });
}

STDMETHODIMP CPloverCtrl::FunWrite(BSTR strBlock, BSTR strPassAB, BSTR strPass, BSTR strWnum, BSTR* result) {
  return CallForText(result, [&] {
    return session_.FunWrite(U16(strBlock), U16(strPassAB), U16(strPass), U16(strWnum));
  });
}

STDMETHODIMP CPloverCtrl::FunWriteTwo(BSTR strBlock, BSTR strPassAB, BSTR strWnum, BSTR* result) {
  return CallForText(result, [&] { return session_.FunWriteTwo(U16(strBlock), U16(strPassAB), U16(strWnum)); });
}

STDMETHODIMP CPloverCtrl::FunWriteAdd(BSTR strIn, BSTR strAdd, BSTR strBlock, BSTR strPassAB, BSTR strPass,
                                      BSTR* result) {
  return CallForText(result, [&] {
    return session_.FunWriteAdd(U16(strIn), U16(strAdd), U16(strBlock), U16(strPassAB), U16(strPass));
  });
}

STDMETHODIMP CPloverCtrl::FunWriteAddTwo(BSTR strIn, BSTR strAdd, BSTR strBlock, BSTR strPassAB, BSTR* result) {
  return CallForText(result, [&] {
    return session_.FunWriteAddTwo(U16(strIn), U16(strAdd), U16(strBlock), U16(strPassAB));
  });
}

STDMETHODIMP CPloverCtrl::FunRead(BSTR strBlock, BSTR strPassAB, BSTR strPass, BSTR* result) {
  return CallForText(result, [&] { return session_.FunRead(U16(strBlock), U16(strPassAB), U16(strPass)); });
}

STDMETHODIMP CPloverCtrl::FunReadTwo(BSTR strBlock, BSTR passAB, BSTR* result) {
  return CallForText(result, [&] { return session_.FunReadTwo(U16(strBlock), U16(passAB)); });
}

STDMETHODIMP CPloverCtrl::FunShowLCD(BSTR strShow, BSTR* result) {
  return CallForText(result, [&] { return session_.FunShowLCD(U16(strShow)); });
}

STDMETHODIMP CPloverCtrl::FunWriteNum(BSTR strInData, BSTR strBlock, BSTR strPassAB, BSTR strPass, BSTR* result) {
  return CallForText(result, [&] {
    return session_.FunWriteNum(U16(strInData), U16(strBlock), U16(strPassAB), U16(strPass));
  });
}

STDMETHODIMP CPloverCtrl::FunWriteNumTwo(BSTR strInData, BSTR strBlock, BSTR strPassAB, BSTR* result) {
  return CallForText(result, [&] { return session_.FunWriteNumTwo(U16(strInData), U16(strBlock), U16(strPassAB)); });
}

STDMETHODIMP CPloverCtrl::FunFindCard(BSTR strFindType, BSTR* result) {
  return CallForText(result, [&] { return session_.FunFindCard(U16(strFindType)); });
}

void CPloverCtrl::OnDraw(HDC dc, const RECT& bounds) { DrawPloverFace(dc, bounds); }

}  // namespace plover
