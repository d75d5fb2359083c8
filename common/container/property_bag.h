#pragma once
// An in-memory property bag, as a page's <param> elements are to a browser: `load`
// fills it from the script, `save` lets the control write into it and logs each
// property as it is written.
#include <windows.h>
#include <ocidl.h>

#include <functional>
#include <string>
#include <vector>

#include "ax/object.h"

namespace container {

class PropertyBag final : public ax::Object<PropertyBag, ax::Implements<IPropertyBag, IID_IPropertyBag>> {
 public:
  using WriteObserver = std::function<void(const std::wstring& name, const VARIANT& value)>;

  explicit PropertyBag(WriteObserver observer = {}) : observer_(std::move(observer)) {}

  // Adds a property for the control to read; the bag copies `value`.
  HRESULT Put(const std::wstring& name, const VARIANT& value);

  // IPropertyBag
  STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
  STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override;

 private:
  friend std::default_delete<PropertyBag>;
  struct Entry {
    std::wstring name;
    VARIANT value;
  };
  ~PropertyBag();
  Entry* Find(const wchar_t* name);

  WriteObserver observer_;
  std::vector<Entry> entries_;
};

}  // namespace container
