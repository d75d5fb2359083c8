#pragma once
// What a page's script holds for an <object>: the control's IDispatch behind a proxy
// that logs every call the script makes (`call`), and its result or error, under the
// object's id, then hands the outcome to the script unchanged. Its `object` property is
// the element's, as in a browser: the control itself (here the proxy), not logged; a page
// reads it to see that the control was created before it calls one.
#include <windows.h>
#include <oaidl.h>

#include <map>
#include <string>

#include "ax/object.h"
#include "win/com_ptr.h"

namespace host {

class ControlProxy final : public ax::Object<ControlProxy, ax::Implements<IDispatch, IID_IDispatch>> {
 public:
  ControlProxy(std::string id, win::ComPtr<IDispatch> target) : id_(std::move(id)), target_(std::move(target)) {}

  // Drops the control: later calls fail as on a released object.
  void Detach() { target_.reset(); }

  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* excep, UINT* argErr) override;

 private:
  friend std::default_delete<ControlProxy>;
  ~ControlProxy() = default;

  // The DISPID the proxy answers for `object` itself (far from any control's own).
  static constexpr DISPID kElementObject = -0x7F00;

  std::string id_;
  win::ComPtr<IDispatch> target_;
  std::map<DISPID, std::string> names_;  // as the script asked for them
};

}  // namespace host
