#include "wren_ctrl.h"

#include "ax/call_adapter.h"
#include "wren/core/card_frame.h"
#include "wren_face.h"

namespace wren {
namespace {

// 885 x 450 twips, in HIMETRIC (2540 to the inch, 1440 twips to the inch).
constexpr SIZEL kExtent{(885 * 2540 + 720) / 1440, (450 * 2540 + 720) / 1440};

}  // namespace

CWrenCtrl::CWrenCtrl()
    : Control({&CLSID_Wren, &DIID___Wren, kExtent, ax::kWindowedControlMiscStatus}),
      reader_(port_, [this] { FireEvent(DISPID_CARDEVENT); }) {
  // The port's notification is the reader's receive handler. A page may let the control
  // go from its cardevent handler while the port is still inside its notification: the
  // control goes in between to outlive the port's call.
  port_.SetOnComm([this] { DeliverNotification([this] { reader_.OnComm(); }); });
}

// The reader goes before the port: the port keeps no handler that reaches it.
CWrenCtrl::~CWrenCtrl() { port_.SetOnComm(nullptr); }

HRESULT CWrenCtrl::Create(REFIID iid, void** object) { return ax::CreateAndQuery<CWrenCtrl>(iid, object); }

STDMETHODIMP CWrenCtrl::DecToHex0(unsigned char* DecNumber, BSTR* result) {
  if (!DecNumber) return E_POINTER;
  return ax::CallForText(Self(), result, [&] { return wren::DecToHex0(*DecNumber); });
}

STDMETHODIMP CWrenCtrl::OpenPort(short* port, VARIANT_BOOL* result) {
  if (!port) return E_POINTER;
  return ax::CallForBool(Self(), result, [&] { return reader_.OpenPort(*port); });
}

STDMETHODIMP CWrenCtrl::GetCardNo(BSTR* result) {
  return ax::CallForText(Self(), result, [&] { return reader_.GetCardNo(); });
}

STDMETHODIMP CWrenCtrl::GetCardNum(BSTR* result) {
  return ax::CallForText(Self(), result, [&] { return reader_.GetCardNum(); });
}

STDMETHODIMP CWrenCtrl::ClosePort(VARIANT_BOOL* result) {
  return ax::CallForBool(Self(), result, [&] { return reader_.ClosePort(); });
}

void CWrenCtrl::OnDraw(HDC dc, const RECT& bounds) { DrawWrenFace(dc, bounds); }

}  // namespace wren
