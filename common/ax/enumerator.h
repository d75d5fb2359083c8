#pragma once
// The COM enumerators of the kit (connection points, connections, verbs): a snapshot of
// items taken when the enumerator is made, walked with Next/Skip/Reset, and Clone for an
// independent copy at the same position. Items are copied out the way COM expects of
// each kind: an interface with a new reference, a verb with its own name string.
#include <ocidl.h>
#include <oleidl.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "module.h"
#include "object.h"

namespace ax {

// How items of each kind are copied out and let go.
struct PointItems {
  using Item = IConnectionPoint*;
  static Item Copy(Item from) {
    from->AddRef();
    return from;
  }
  static void Free(Item& item) { item->Release(); }
};

struct ConnectionItems {
  using Item = CONNECTDATA;
  static Item Copy(const Item& from) {
    from.pUnk->AddRef();
    return from;
  }
  static void Free(Item& item) { item.pUnk->Release(); }
};

struct VerbItems {
  using Item = OLEVERB;
  // The copy's name is in memory of its own (CoTaskMemAlloc), freed by its receiver.
  static Item Copy(const Item& from) {
    Item to = from;
    to.lpszVerbName = nullptr;
    if (from.lpszVerbName) {
      const size_t bytes = (std::wcslen(from.lpszVerbName) + 1) * sizeof(wchar_t);
      to.lpszVerbName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
      if (to.lpszVerbName) std::memcpy(to.lpszVerbName, from.lpszVerbName, bytes);
    }
    return to;
  }
  static void Free(Item& item) { CoTaskMemFree(item.lpszVerbName); }
};

template <typename Interface, const IID& kIid, typename Items>
class Enumerator final : public Object<Enumerator<Interface, kIid, Items>, Implements<Interface, kIid>> {
 public:
  using Item = typename Items::Item;

  // Makes an enumerator over copies of `items`; S_OK and the interface in `out`.
  static HRESULT Create(const std::vector<Item>& items, Interface** out, size_t position = 0) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::unique_ptr<Enumerator> made(new (std::nothrow) Enumerator(position));
    if (!made) return E_OUTOFMEMORY;
    try {
      made->items_.reserve(items.size());
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    for (const Item& item : items) made->items_.push_back(Items::Copy(item));
    *out = made.release();  // its reference count owns it from here on
    return S_OK;
  }

  STDMETHODIMP Next(ULONG count, Item* out, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    for (; n < count && position_ < items_.size(); ++n, ++position_) out[n] = Items::Copy(items_[position_]);
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    const size_t left = items_.size() - position_;
    position_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    position_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(Interface** out) override { return Create(items_, out, position_); }

  ~Enumerator() {
    for (Item& item : items_) Items::Free(item);
  }

 private:
  explicit Enumerator(size_t position) : position_(position) {}

  ModuleLock lock_;
  std::vector<Item> items_;
  size_t position_;
};

using ConnectionPointEnumerator = Enumerator<IEnumConnectionPoints, IID_IEnumConnectionPoints, PointItems>;
using ConnectionEnumerator = Enumerator<IEnumConnections, IID_IEnumConnections, ConnectionItems>;
using VerbEnumerator = Enumerator<IEnumOLEVERB, IID_IEnumOLEVERB, VerbItems>;

}  // namespace ax
