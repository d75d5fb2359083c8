#pragma once
// The property page of a control (ISpecifyPropertyPages), answered only by a control
// whose traits name a page, and the Properties verb that shows it in a property frame.
// A part of Control<Self> (control.h).
#include <ocidl.h>
#include <olectl.h>

#include "control_core.h"
#include "object.h"

namespace ax {

template <typename Self>
class PropertyPages : public ISpecifyPropertyPages {
 public:
  using Identity = ISpecifyPropertyPages;
  void* Answer(REFIID iid) {
    return IsEqualIID(iid, IID_ISpecifyPropertyPages) && Core().Traits().propertyPage
               ? static_cast<ISpecifyPropertyPages*>(this)
               : nullptr;
  }

  // The one page of the traits, on every call.
  STDMETHODIMP GetPages(CAUUID* pages) override {
    if (!pages) return E_POINTER;
    pages->cElems = 0;
    pages->pElems = nullptr;
    const CLSID* page = Core().Traits().propertyPage;
    if (!page) return S_OK;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    pages->pElems[0] = *page;
    pages->cElems = 1;
    return S_OK;
  }

  // The Properties verb: the control's page in a property frame over the control.
  HRESULT ShowPropertyPages(HWND parent) {
    if (!Core().Traits().propertyPage) return E_NOTIMPL;
    IUnknown* self = static_cast<Self&>(*this).Identity();
    CLSID page = *Core().Traits().propertyPage;
    return OleCreatePropertyFrame(parent ? parent : Core().InPlaceWindow(), 0, 0, nullptr, 1, &self, 1, &page,
                                  LOCALE_USER_DEFAULT, 0, nullptr);
  }

 private:
  ControlCore& Core() { return static_cast<Self&>(*this); }
};

}  // namespace ax
