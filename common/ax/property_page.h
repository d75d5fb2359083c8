#pragma once
// A property page shown from a dialog resource of the module. The page binds no
// property: it shows its dialog and edits nothing.
#include <ocidl.h>

#include "win/com_ptr.h"
#include "module.h"
#include "object.h"

namespace ax {

struct PropertyPageTraits {
  const CLSID* clsid;
  WORD dialog;        // dialog resource
  WORD caption;       // string resource of the page's title
  SIZE dialogUnits;   // the dialog's size in dialog units
};

// A module's page derives from it to name its traits, and is deleted as a PropertyPage.
class PropertyPage : public Object<PropertyPage, Implements<IPropertyPage, IID_IPropertyPage>> {
 public:
  explicit PropertyPage(const PropertyPageTraits& traits) : traits_(traits) {}
  virtual ~PropertyPage();

  STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
  STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override;
  STDMETHODIMP Deactivate() override;
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
  STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
  STDMETHODIMP Show(UINT command) override;
  STDMETHODIMP Move(LPCRECT rect) override;
  STDMETHODIMP IsPageDirty() override { return S_FALSE; }
  STDMETHODIMP Apply() override { return S_OK; }
  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }

 private:
  SIZE PixelSize() const;

  ModuleLock lock_;
  PropertyPageTraits traits_;
  win::ComPtr<IPropertyPageSite> site_;
  HWND dialog_ = nullptr;
};

}  // namespace ax
