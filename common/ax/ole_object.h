#pragma once
// The OLE object of a control (IOleObject, IOleControl): its client site, verbs, extent,
// misc status and advise sinks, and the freezing of its events. A part of Control<Self>
// (control.h): Self is the control, which holds the ControlCore and the other parts.
#include <ocidl.h>
#include <olectl.h>

#include <vector>

#include "control_core.h"
#include "enumerator.h"
#include "object.h"
#include "win/com_ptr.h"

namespace ax {

template <typename Self>
class OleObject : public IOleObject, public IOleControl {
 public:
  using Identity = IOleObject;
  void* Answer(REFIID iid) {
    if (IsEqualIID(iid, IID_IOleObject)) return static_cast<IOleObject*>(this);
    if (IsEqualIID(iid, IID_IOleControl)) return static_cast<IOleControl*>(this);
    return nullptr;
  }

  // The site the container set, or null.
  IOleClientSite* ClientSite() const { return clientSite_.get(); }

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override {
    clientSite_ = site;
    if (!site) {
      Core().DestroyInPlaceWindow();
      self().ForgetInPlaceSite();
    }
    return S_OK;
  }
  STDMETHODIMP GetClientSite(IOleClientSite** site) override {
    if (!site) return E_POINTER;
    *site = win::ComPtr<IOleClientSite>(clientSite_).detach();
    return S_OK;
  }
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD) override {
    self().InPlaceDeactivate();
    if (adviseHolder_) adviseHolder_->SendOnClose();
    return S_OK;
  }
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject** data) override {
    if (data) *data = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT) override {
    switch (verb) {
      case OLEIVERB_PRIMARY:
      case OLEIVERB_SHOW:
      case OLEIVERB_INPLACEACTIVATE:
        return self().InPlaceActivate(site ? site : clientSite_.get(), false);
      case OLEIVERB_UIACTIVATE:
        return self().InPlaceActivate(site ? site : clientSite_.get(), true);
      case OLEIVERB_HIDE:
        self().UIDeactivate();
        if (HWND window = Core().InPlaceWindow()) ShowWindow(window, SW_HIDE);
        return S_OK;
      case OLEIVERB_PROPERTIES:
        return self().ShowPropertyPages(parent);
      default:
        return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
  }
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override {
    // The verbs DoVerb carries out; only Properties goes on a container's menu.
    static wchar_t properties[] = L"&Properties...";
    std::vector<OLEVERB> offered{
        {OLEIVERB_PRIMARY, nullptr, 0, 0},
        {OLEIVERB_SHOW, nullptr, 0, 0},
        {OLEIVERB_INPLACEACTIVATE, nullptr, 0, 0},
        {OLEIVERB_UIACTIVATE, nullptr, 0, 0},
        {OLEIVERB_HIDE, nullptr, 0, 0},
    };
    if (Core().Traits().propertyPage) {
      offered.push_back({OLEIVERB_PROPERTIES, properties, MF_STRING, OLEVERBATTRIB_ONCONTAINERMENU});
    }
    return VerbEnumerator::Create(offered, verbs);
  }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* clsid) override { return self().GetClassID(clsid); }
  STDMETHODIMP GetUserType(DWORD form, LPOLESTR* type) override {
    return OleRegGetUserType(*Core().Traits().clsid, form, type);
  }
  STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    Core().SetExtentHimetric(*size);
    Core().SetDirty(true);
    return S_OK;
  }
  STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    *size = Core().ExtentHimetric();
    return S_OK;
  }
  STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override {
    if (!adviseHolder_) {
      HRESULT hr = CreateOleAdviseHolder(adviseHolder_.put());
      if (FAILED(hr)) return hr;
    }
    return adviseHolder_->Advise(sink, cookie);
  }
  STDMETHODIMP Unadvise(DWORD cookie) override {
    return adviseHolder_ ? adviseHolder_->Unadvise(cookie) : OLE_E_NOCONNECTION;
  }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** advises) override {
    if (!advises) return E_POINTER;
    *advises = nullptr;
    return adviseHolder_ ? adviseHolder_->EnumAdvise(advises) : E_FAIL;
  }
  STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override {
    if (!status) return E_POINTER;
    *status = Core().Traits().miscStatus;
    return S_OK;
  }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleControl
  STDMETHODIMP GetControlInfo(CONTROLINFO* info) override {
    if (!info) return E_POINTER;
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
  }
  STDMETHODIMP OnMnemonic(LPMSG) override { return E_NOTIMPL; }
  STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
  STDMETHODIMP FreezeEvents(BOOL freeze) override {
    Core().CountEventFreeze(freeze != FALSE);
    return S_OK;
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
  ControlCore& Core() { return self(); }

  win::ComPtr<IOleClientSite> clientSite_;
  win::ComPtr<IOleAdviseHolder> adviseHolder_;
};

}  // namespace ax
