#pragma once
// The sink the host advises on a control's event connection point. It answers for the
// event interface's IID, names each DISPID through the event interface's type info and
// hands the event, its arguments in order, to the listener.
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "../core/logged_value.h"
#include "ax/nameless_dispatch.h"
#include "ax/object.h"
#include "win/com_ptr.h"

namespace host {

class EventListener {
 public:
  virtual ~EventListener() = default;
  // Runs on the host's thread, inside the control's firing call. Must not throw.
  virtual void OnEvent(const std::string& name, const std::vector<LoggedValue>& args) = 0;
  // The same, with the event's own arguments for a listener that passes them on (a
  // page's script handler); `params` holds them last first, as the control gave them.
  virtual void OnEventWithParams(const std::string& name, const std::vector<LoggedValue>& args,
                                 const DISPPARAMS* /*params*/) {
    OnEvent(name, args);
  }
};

// The sink's IDispatch, answered for the event interface it was made for too.
class EventDispatch : public ax::NamelessDispatch<E_NOTIMPL> {
 public:
  void* Answer(REFIID iid) {
    return IsEqualIID(iid, events_) ? static_cast<IDispatch*>(this) : NamelessDispatch::Answer(iid);
  }

 protected:
  IID events_{};
};

class EventSink final : public ax::Object<EventSink, EventDispatch> {
 public:
  // `info` may be empty: events are then named "dispid:<n>". Made by ax::MakeObject.
  EventSink(const IID& eventIid, win::ComPtr<ITypeInfo> info, EventListener* listener)
      : info_(std::move(info)), listener_(listener) {
    events_ = eventIid;
  }

  // The listener is dropped when the control goes, so a control that fires after being
  // unadvised reaches nothing.
  void Detach() { listener_ = nullptr; }

  // IDispatch, by DISPID
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* excep, UINT* argErr) override;

 private:
  friend std::default_delete<EventSink>;
  ~EventSink() = default;
  std::string NameOf(DISPID id) const;

  win::ComPtr<ITypeInfo> info_;
  EventListener* listener_;
};

}  // namespace host
