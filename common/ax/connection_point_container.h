#pragma once
// The connection-point container of a control (IConnectionPointContainer): its one
// connection point, for the source interface of its traits. A part of Control<Self>
// (control.h).
#include <ocidl.h>
#include <olectl.h>

#include "control_core.h"
#include "enumerator.h"
#include "object.h"

namespace ax {

template <typename Self>
class ConnectionPointContainer : public IConnectionPointContainer {
 public:
  using Identity = IConnectionPointContainer;
  void* Answer(REFIID iid) {
    return IsEqualIID(iid, IID_IConnectionPointContainer) ? static_cast<IConnectionPointContainer*>(this) : nullptr;
  }

  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override {
    return ConnectionPointEnumerator::Create({&Core().Events()}, points);
  }
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (IsNullReference(&iid)) return E_POINTER;
    ConnectionPoint& events = Core().Events();
    if (!IsEqualIID(iid, events.Events())) return CONNECT_E_NOCONNECTION;
    *point = &events;
    events.AddRef();
    return S_OK;
  }

 private:
  ControlCore& Core() { return static_cast<Self&>(*this); }
};

}  // namespace ax
