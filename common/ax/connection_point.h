#pragma once
// The one connection point of a control: sinks of its event interface, called
// synchronously on the control's thread when an event fires.
#include <ocidl.h>
#include <olectl.h>

#include <utility>
#include <vector>

#include "win/com_ptr.h"

namespace ax {

class ConnectionPoint final : public IConnectionPoint {
 public:
  explicit ConnectionPoint(REFIID events) : events_(events) {}
  // `owner` is the control: this object lives inside it and shares its reference count.
  // Given once, as soon as the control is made and before anyone can reach this object.
  void AttachOwner(IConnectionPointContainer* owner) { owner_ = owner; }

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return owner_->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return owner_->Release(); }
  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

  const IID& Events() const { return events_; }
  // Calls the event on every sink advised when firing starts; a sink may unadvise or
  // call the control back from its handler.
  void Fire(DISPID id, DISPPARAMS* params = nullptr);
  // Drops every sink (the control is going away).
  void Clear() { sinks_.clear(); }

 private:
  IConnectionPointContainer* owner_ = nullptr;
  IID events_;
  std::vector<std::pair<DWORD, win::ComPtr<IDispatch>>> sinks_;
  DWORD nextCookie_ = 1;
};

}  // namespace ax
