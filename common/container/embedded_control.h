#pragma once
// One control embedded the way a browser embeds the controls of a page, from creation
// to release: created by CLSID, asked for safety, its persistence initialised (InitNew,
// or a load the container supplies), given its client site, in-place activated in the
// container's window, and its events advised to a handler on the default source
// interface (or the first connection point, as some containers do). What the container
// wants to record is told to an observer.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <functional>

#include "client_site.h"
#include "event_discovery.h"
#include "event_sink.h"
#include "host_window.h"
#include "win/com_ptr.h"

namespace container {

class EmbeddingObserver {
 public:
  virtual ~EmbeddingObserver() = default;
  // The control exists; nothing else was done to it yet (the container asks its safety
  // questions here).
  virtual void OnCreated(IUnknown* control, const CLSID& clsid) = 0;
  // A later step failed: "site", "init", "load", "activate", "events", "deactivate",
  // "close" or "unadvise". The control stays usable as far as it got.
  virtual void OnStepFailed(const char* step, HRESULT hr) = 0;
};

class EmbeddedControl {
 public:
  enum class Events { kDefaultSource, kEnumerated };
  // Initialises the control's persistence in place of InitNew (a property bag's Load).
  using Load = std::function<HRESULT(IUnknown* control)>;

  // `hostName` is what IOleObject::SetHostNames tells the control.
  EmbeddedControl(HostWindow& window, EventHandler& events, EmbeddingObserver& observer,
                  const wchar_t* hostName)
      : window_(window), events_(events), observer_(observer), host_name_(hostName) {}
  EmbeddedControl(const EmbeddedControl&) = delete;
  EmbeddedControl& operator=(const EmbeddedControl&) = delete;
  ~EmbeddedControl() { Release(); }

  // Everything up to advising the sink. Returns the creation's HRESULT: later steps
  // that fail are told to the observer.
  HRESULT Create(const CLSID& clsid, Events events = Events::kDefaultSource,
                 const Load& load = {});

  // Deactivates, closes, unadvises and drops every interface. Returns the control's
  // IUnknown so that the caller decides when the last reference goes (a control must
  // not be destroyed while one of its own events is still on the stack).
  win::ComPtr<IUnknown> Release();

  bool alive() const { return static_cast<bool>(unknown_); }
  IUnknown* unknown() const { return unknown_.get(); }
  IOleClientSite* site() const { return site_.get(); }
  IOleObject* ole_object() const { return ole_object_.get(); }
  const CLSID& clsid() const { return clsid_; }
  const win::ComPtr<IDispatch>& dispatch() const { return dispatch_; }
  // The type info of the advised event interface; empty when none is known.
  const win::ComPtr<ITypeInfo>& event_info() const { return event_info_; }
  // The control's extent in pixels, when it reports one.
  bool ExtentInPixels(SIZE& pixels) const;

 private:
  void InitialisePersistence(const Load& load);
  void SetSite();
  void Activate();
  void AdviseEvents(Events how);
  HRESULT EnumeratedEventPoint(EventInterface& events);

  HostWindow& window_;
  EventHandler& events_;
  EmbeddingObserver& observer_;
  const wchar_t* host_name_;
  CLSID clsid_{};
  win::ComPtr<IUnknown> unknown_;
  win::ComPtr<IDispatch> dispatch_;
  win::ComPtr<IOleObject> ole_object_;
  win::ComPtr<IOleInPlaceObject> in_place_;
  win::ComPtr<ClientSite> site_;
  bool site_set_ = false;
  win::ComPtr<IConnectionPoint> connection_;
  win::ComPtr<EventSink> sink_;
  win::ComPtr<ITypeInfo> event_info_;
  DWORD cookie_ = 0;
};

}  // namespace container
