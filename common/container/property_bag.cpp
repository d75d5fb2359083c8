#include "property_bag.h"

namespace container {

PropertyBag::~PropertyBag() {
  for (auto& entry : entries_) VariantClear(&entry.value);
}

PropertyBag::Entry* PropertyBag::Find(const wchar_t* name) {
  for (auto& entry : entries_) {
    // Property names compare as a page's <param> names do: without regard to case.
    if (CompareStringOrdinal(entry.name.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL) {
      return &entry;
    }
  }
  return nullptr;
}

HRESULT PropertyBag::Put(const std::wstring& name, const VARIANT& value) {
  Entry* entry = Find(name.c_str());
  if (!entry) {
    entries_.push_back(Entry{name, {}});
    entry = &entries_.back();
    VariantInit(&entry->value);
  }
  VariantClear(&entry->value);
  return VariantCopy(&entry->value, const_cast<VARIANT*>(&value));
}

STDMETHODIMP PropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
  if (!name || !value) return E_POINTER;
  Entry* entry = Find(name);
  if (!entry) return E_INVALIDARG;  // what a bag answers for a property it does not hold
  // The caller names the type it wants in value->vt, or VT_EMPTY for any.
  const VARTYPE wanted = V_VT(value);
  VariantInit(value);
  if (wanted == VT_EMPTY) return VariantCopy(value, &entry->value);
  return VariantChangeType(value, &entry->value, 0, wanted);
}

STDMETHODIMP PropertyBag::Write(LPCOLESTR name, VARIANT* value) {
  if (!name || !value) return E_POINTER;
  const HRESULT hr = Put(name, *value);
  if (SUCCEEDED(hr) && observer_) {
    try {
      observer_(name, *value);
    } catch (...) {
      // The observer only logs; nothing may unwind into the control.
    }
  }
  return hr;
}

}  // namespace container
