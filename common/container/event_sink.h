#pragma once
// The sink a container advises on a control's event connection point. It answers for the
// event interface's IID, names each DISPID through the event interface's type info and
// hands the event, with its arguments as the control gave them, to a handler.
#include <windows.h>
#include <oaidl.h>

#include <string>

#include "ax/nameless_dispatch.h"
#include "ax/object.h"
#include "win/com_ptr.h"

namespace container {

class EventHandler {
 public:
  virtual ~EventHandler() = default;
  // Runs on the control's thread, inside its firing call; `params` holds the arguments
  // last first, as DISPPARAMS does (may be null). Must not throw.
  virtual void OnFired(const std::string& name, const DISPPARAMS* params) = 0;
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
  EventSink(const IID& eventIid, win::ComPtr<ITypeInfo> info, EventHandler* handler)
      : info_(std::move(info)), handler_(handler) {
    events_ = eventIid;
  }

  // The handler is dropped when the control goes, so a control that fires after being
  // unadvised reaches nothing.
  void Detach() { handler_ = nullptr; }

  // IDispatch, by DISPID
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* excep, UINT* argErr) override;

 private:
  friend std::default_delete<EventSink>;
  ~EventSink() = default;
  std::string NameOf(DISPID id) const;

  win::ComPtr<ITypeInfo> info_;
  EventHandler* handler_;
};

}  // namespace container
