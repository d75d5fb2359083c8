#pragma once
// An in-memory property bag, as a page's <param> elements are to a browser: `load`
// fills it from the script, `save` lets the control write into it and logs each
// property as it is written.
#include <windows.h>
#include <ocidl.h>

#include <functional>
#include <string>
#include <vector>

#include "com_object.h"

namespace host {

class PropertyBag final : public IPropertyBag {
 public:
  using WriteObserver = std::function<void(const std::wstring& name, const VARIANT& value)>;

  explicit PropertyBag(WriteObserver observer = {}) : observer_(std::move(observer)) {}

  // Adds a property for the control to read; the bag copies `value`.
  HRESULT Put(const std::wstring& name, const VARIANT& value);

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return refs_.Add(); }
  STDMETHODIMP_(ULONG) Release() override { return refs_.Drop(this); }
  // IPropertyBag
  STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
  STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override;

 private:
  friend class RefCount;
  struct Entry {
    std::wstring name;
    VARIANT value;
  };
  ~PropertyBag();
  Entry* Find(const wchar_t* name);

  RefCount refs_;
  WriteObserver observer_;
  std::vector<Entry> entries_;
};

}  // namespace host
