#pragma once
// Persistence of a control in a stream (IPersistStreamInit) and in a property bag
// (IPersistPropertyBag): both run the control's ExchangeProperties, and both say the
// control's class for IPersist. A part of Control<Self> (control.h).
#include <ocidl.h>

#include "control_core.h"
#include "object.h"
#include "property_exchange.h"

namespace ax {

template <typename Self>
class Persistence : public IPersistStreamInit, public IPersistPropertyBag {
 public:
  using Identity = IPersistStreamInit;
  void* Answer(REFIID iid) {
    if (IsOneOf(iid, IID_IPersist, IID_IPersistStreamInit)) return static_cast<IPersistStreamInit*>(this);
    if (IsEqualIID(iid, IID_IPersistPropertyBag)) return static_cast<IPersistPropertyBag*>(this);
    return nullptr;
  }

  // IPersist (of both)
  STDMETHODIMP GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = *Core().Traits().clsid;
    return S_OK;
  }

  // IPersistStreamInit
  STDMETHODIMP IsDirty() override { return Core().Dirty() ? S_OK : S_FALSE; }
  STDMETHODIMP Load(IStream* stream) override {
    if (!stream) return E_POINTER;
    StreamExchange exchange(stream, true);
    return Core().Exchange(exchange);
  }
  STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override {
    if (!stream) return E_POINTER;
    StreamExchange exchange(stream, false);
    return Saved(Core().Exchange(exchange), clearDirty);
  }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override {
    if (!size) return E_POINTER;
    size->QuadPart = 64;  // a few 32-bit values at most
    return S_OK;
  }
  STDMETHODIMP InitNew() override {
    Core().SetExtentHimetric(Core().Traits().extentHimetric);
    Core().SetDirty(false);
    return S_OK;
  }

  // IPersistPropertyBag
  STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override {
    if (!bag) return E_POINTER;
    PropertyBagExchange exchange(bag, log, true);
    return Core().Exchange(exchange);
  }
  STDMETHODIMP Save(IPropertyBag* bag, BOOL clearDirty, BOOL) override {
    if (!bag) return E_POINTER;
    PropertyBagExchange exchange(bag, nullptr, false);
    return Saved(Core().Exchange(exchange), clearDirty);
  }

 private:
  ControlCore& Core() { return static_cast<Self&>(*this); }

  // A save that went through leaves the control clean when the container asks so.
  HRESULT Saved(HRESULT hr, BOOL clearDirty) {
    if (SUCCEEDED(hr) && clearDirty) Core().SetDirty(false);
    return hr;
  }
};

}  // namespace ax
