#include "embedded_control.h"

#include <olectl.h>

#include "event_discovery.h"
#include "units.h"

namespace container {
namespace {

constexpr SIZE kDefaultPixels{100, 50};  // for a control that reports no extent

}  // namespace

HRESULT EmbeddedControl::Create(const CLSID& clsid, Events events, const Load& load) {
  clsid_ = clsid;
  HRESULT hr = CoCreateInstance(clsid_, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                unknown_.put_void());
  if (SUCCEEDED(hr) && !unknown_) hr = E_POINTER;
  if (FAILED(hr)) {
    unknown_.reset();
    return hr;
  }
  observer_.OnCreated(unknown_.get(), clsid_);
  unknown_.As(IID_IDispatch, dispatch_);

  // A control that asks for its site first (OLEMISC_SETCLIENTSITEFIRST) gets it before
  // its persistence is initialised; every other control after, as browsers do.
  site_ = ax::MakeObject<ClientSite>(window_.Ensure());
  DWORD misc = 0;
  if (SUCCEEDED(unknown_.As(IID_IOleObject, ole_object_)) &&
      SUCCEEDED(ole_object_->GetMiscStatus(DVASPECT_CONTENT, &misc)) &&
      (misc & OLEMISC_SETCLIENTSITEFIRST)) {
    SetSite();
  }
  InitialisePersistence(load);
  if (!site_set_) SetSite();
  Activate();
  AdviseEvents(events);
  return S_OK;
}

void EmbeddedControl::InitialisePersistence(const Load& load) {
  if (load) {
    if (HRESULT hr = load(unknown_.get()); FAILED(hr)) observer_.OnStepFailed("load", hr);
    return;
  }
  win::ComPtr<IPersistPropertyBag> bag;
  if (SUCCEEDED(unknown_.As(IID_IPersistPropertyBag, bag))) {
    if (HRESULT hr = bag->InitNew(); FAILED(hr)) observer_.OnStepFailed("init", hr);
    return;
  }
  win::ComPtr<IPersistStreamInit> stream;
  if (SUCCEEDED(unknown_.As(IID_IPersistStreamInit, stream))) {
    if (HRESULT hr = stream->InitNew(); FAILED(hr)) observer_.OnStepFailed("init", hr);
    return;
  }
  observer_.OnStepFailed("init", E_NOINTERFACE);
}

void EmbeddedControl::SetSite() {
  site_set_ = true;
  if (!ole_object_ || !site_) return;
  if (HRESULT hr = ole_object_->SetClientSite(site_.get()); FAILED(hr)) {
    observer_.OnStepFailed("site", hr);
  }
  ole_object_->SetHostNames(host_name_, nullptr);
}

bool EmbeddedControl::ExtentInPixels(SIZE& pixels) const {
  SIZEL himetric{};
  if (!ole_object_ || FAILED(ole_object_->GetExtent(DVASPECT_CONTENT, &himetric))) return false;
  pixels.cx = HimetricToPixels(himetric.cx);
  pixels.cy = HimetricToPixels(himetric.cy);
  return true;
}

void EmbeddedControl::Activate() {
  if (!ole_object_) {
    observer_.OnStepFailed("activate", E_NOINTERFACE);
    return;
  }
  SIZE size = kDefaultPixels;
  if (!ExtentInPixels(size) || size.cx <= 0 || size.cy <= 0) size = kDefaultPixels;
  const RECT rect{8, 8, 8 + size.cx, 8 + size.cy};
  site_->SetRect(rect);
  window_.FitTo(rect);
  // The in-place object is looked up when it is needed, so a control that replaces it
  // after activation is still reached.
  site_->SetPositionHandler([this](const RECT& moved) {
    win::ComPtr<IOleInPlaceObject> in_place;
    if (SUCCEEDED(unknown_.As(IID_IOleInPlaceObject, in_place))) {
      in_place->SetObjectRects(&moved, &moved);
    }
  });
  RECT verb_rect = rect;
  const HRESULT hr = ole_object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0,
                                         window_.handle(), &verb_rect);
  if (FAILED(hr)) observer_.OnStepFailed("activate", hr);
  unknown_.As(IID_IOleInPlaceObject, in_place_);
}

// The first connection point the control enumerates, with the names of its interface
// when the control's type information knows them.
HRESULT EmbeddedControl::EnumeratedEventPoint(EventInterface& events) {
  win::ComPtr<IConnectionPointContainer> points_container;
  HRESULT hr = unknown_.As(IID_IConnectionPointContainer, points_container);
  win::ComPtr<IEnumConnectionPoints> points;
  if (SUCCEEDED(hr)) hr = points_container->EnumConnectionPoints(points.put());
  if (SUCCEEDED(hr) && !points) hr = E_POINTER;
  ULONG fetched = 0;
  if (SUCCEEDED(hr)) hr = points->Next(1, connection_.put(), &fetched);
  if (hr == S_FALSE || (SUCCEEDED(hr) && (fetched != 1 || !connection_))) hr = CONNECT_E_NOCONNECTION;
  if (SUCCEEDED(hr)) hr = connection_->GetConnectionInterface(&events.iid);
  if (FAILED(hr)) return hr;
  EventInterface named;
  if (SUCCEEDED(FindEventInterface(unknown_.get(), clsid_, named)) && named.iid == events.iid) {
    events.info = named.info;
  }
  return S_OK;
}

void EmbeddedControl::AdviseEvents(Events how) {
  EventInterface events;
  HRESULT hr;
  if (how == Events::kEnumerated) {
    hr = EnumeratedEventPoint(events);
  } else {
    hr = FindEventInterface(unknown_.get(), clsid_, events);
    win::ComPtr<IConnectionPointContainer> points_container;
    if (SUCCEEDED(hr)) hr = unknown_.As(IID_IConnectionPointContainer, points_container);
    if (SUCCEEDED(hr)) hr = points_container->FindConnectionPoint(events.iid, connection_.put());
  }
  if (SUCCEEDED(hr) && !connection_) hr = E_POINTER;
  if (SUCCEEDED(hr)) {
    sink_ = ax::MakeObject<EventSink>(events.iid, events.info, &events_);
    hr = sink_ ? connection_->Advise(sink_.get(), &cookie_) : E_OUTOFMEMORY;
  }
  if (FAILED(hr)) {
    connection_.reset();
    if (sink_) sink_->Detach();
    sink_.reset();
    cookie_ = 0;
    observer_.OnStepFailed("events", hr);
    return;
  }
  event_info_ = events.info;
}

win::ComPtr<IUnknown> EmbeddedControl::Release() {
  if (!unknown_) return {};
  if (in_place_) {
    if (HRESULT hr = in_place_->InPlaceDeactivate(); FAILED(hr)) observer_.OnStepFailed("deactivate", hr);
  }
  if (ole_object_) {
    if (HRESULT hr = ole_object_->Close(OLECLOSE_NOSAVE); FAILED(hr)) observer_.OnStepFailed("close", hr);
  }
  if (connection_) {
    if (HRESULT hr = connection_->Unadvise(cookie_); FAILED(hr)) observer_.OnStepFailed("unadvise", hr);
  }
  if (sink_) sink_->Detach();
  if (ole_object_ && site_set_) ole_object_->SetClientSite(nullptr);
  if (site_) site_->SetPositionHandler({});
  connection_.reset();
  sink_.reset();
  event_info_.reset();
  in_place_.reset();
  ole_object_.reset();
  dispatch_.reset();
  site_.reset();
  site_set_ = false;
  cookie_ = 0;
  win::ComPtr<IUnknown> last = std::move(unknown_);
  unknown_.reset();
  return last;
}

}  // namespace container
