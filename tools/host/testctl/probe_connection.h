#pragma once
// The probe's one connection point, for its event dispinterface. Firing calls every
// advised sink in turn, synchronously, on the control's thread.
#include <windows.h>
#include <ocidl.h>

#include <vector>

#include "com_object.h"
#include "probe_module.h"

namespace probe {

class EventConnection final : public IConnectionPoint {
 public:
  EventConnection(const IID& iid, IConnectionPointContainer* container)
      : iid_(iid), container_(container) {}

  // The container is going away: GetConnectionPointContainer must not hand it out.
  void Orphan() { container_ = nullptr; }
  void Fire(DISPID id, DISPPARAMS& params);

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return refs_.Add(); }
  STDMETHODIMP_(ULONG) Release() override { return refs_.Drop(this); }

  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

 private:
  friend class host::RefCount;
  ~EventConnection() = default;
  struct Sink {
    DWORD cookie;
    win::ComPtr<IDispatch> dispatch;
  };

  host::RefCount refs_;
  ModuleRef module_;
  IID iid_;
  IConnectionPointContainer* container_;
  std::vector<Sink> sinks_;
  DWORD next_cookie_ = 1;
};

}  // namespace probe
