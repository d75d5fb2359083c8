#pragma once
// The card-number reader as an ActiveX control: the dual interface _Wren over the
// reader's core, its event cardevent, its face, and its scripting-safety answers.
#include "Wren_idl.h"
#include "ax/control.h"
#include "ax/dispatch.h"
#include "safety/win/object_safety.h"
#include "serial/win32_comm_port.h"
#include "wren/core/wren_reader.h"

namespace wren {

class CWrenCtrl final : public ax::Control<CWrenCtrl, ax::DispatchImpl<_Wren, IID__Wren>,
                                         ax::Implements<safety::ObjectSafetyImpl, IID_IObjectSafety>> {
 public:
  CWrenCtrl();
  ~CWrenCtrl() override;
  static HRESULT Create(REFIID iid, void** object);

  // _Wren
  STDMETHODIMP DecToHex0(unsigned char* DecNumber, BSTR* result) override;
  STDMETHODIMP OpenPort(short* port, VARIANT_BOOL* result) override;
  STDMETHODIMP GetCardNo(BSTR* result) override;
  STDMETHODIMP GetCardNum(BSTR* result) override;
  STDMETHODIMP ClosePort(VARIANT_BOOL* result) override;

 protected:
  void OnDraw(HDC dc, const RECT& bounds) override;

 private:
  // The control as the call adapter (ax/call_adapter.h) keeps it alive.
  IUnknown* Self() { return static_cast<_Wren*>(this); }

  serial::Win32CommPort port_;
  WrenReader reader_;
};

}  // namespace wren
