#include "control_session.h"

#include <olectl.h>

#include <cstdlib>
#include <cwchar>

#include "../core/logged_value.h"
#include "../core/text_codec.h"
#include "bitmap_file.h"
#include "container/event_discovery.h"
#include "log_writer.h"
#include "container/property_bag.h"
#include "safety_probe.h"
#include "container/units.h"
#include "container/variant.h"
#include "variant_convert.h"

namespace host {
namespace {

constexpr SIZE kDefaultPixels{100, 50};  // for a control that reports no extent

void LogFailure(const char* step, HRESULT hr) { WriteRecord({"fail", step, FormatHresult(hr)}); }

std::string GuidText(const GUID& guid) {
  wchar_t text[40] = {};
  const int length = StringFromGUID2(guid, text, 40);
  return length > 1 ? Narrow(text, static_cast<size_t>(length - 1)) : std::string();
}

HRESULT ResolveClass(const std::wstring& name, CLSID& clsid) {
  if (name.empty()) return CO_E_CLASSSTRING;
  if (name.front() == L'{') return CLSIDFromString(name.c_str(), &clsid);
  return CLSIDFromProgID(name.c_str(), &clsid);
}

std::string ProgIdOf(const CLSID& clsid) {
  LPOLESTR progid = nullptr;
  if (FAILED(ProgIDFromCLSID(clsid, &progid)) || !progid) return {};
  std::string text = Narrow(progid, std::wcslen(progid));
  CoTaskMemFree(progid);
  return text;
}

void FreeExcepInfo(EXCEPINFO& excep) {
  SysFreeString(excep.bstrSource);
  SysFreeString(excep.bstrDescription);
  SysFreeString(excep.bstrHelpFile);
  excep = EXCEPINFO{};
}

}  // namespace

// Logs an error record: the HRESULT and, for DISP_E_EXCEPTION, what EXCEPINFO says.
void LogError(const std::string& member, HRESULT hr, EXCEPINFO& excep) {
  if (hr == DISP_E_EXCEPTION && excep.pfnDeferredFillIn) {
    excep.pfnDeferredFillIn(&excep);
    excep.pfnDeferredFillIn = nullptr;  // filled once; whoever reads it next finds it so
  }
  const bool exception = hr == DISP_E_EXCEPTION;
  const std::u16string description =
      exception && excep.bstrDescription
          ? std::u16string(reinterpret_cast<const char16_t*>(excep.bstrDescription),
                           SysStringLen(excep.bstrDescription))
          : std::u16string();
  WriteRecord({"error", member, FormatHresult(hr),
               "scode=" + FormatHresult(exception ? static_cast<uint32_t>(excep.scode) : 0),
               "code=" + std::to_string(exception ? excep.wCode : 0),
               "desc=\"" + EscapeText(description) + "\""});
}

HRESULT ControlSession::Create(const std::string& name, Events events, const Properties* params) {
  const std::wstring wide_name = Widen(name);
  HRESULT hr = ResolveClass(wide_name, clsid_);
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(clsid_, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                          unknown_.put_void());
    if (SUCCEEDED(hr) && !unknown_) hr = E_POINTER;
  }
  if (FAILED(hr)) {
    unknown_.reset();
    LogFailure("create", hr);
    return hr;
  }
  const std::string progid = wide_name.front() == L'{' ? ProgIdOf(clsid_) : name;  // not empty
  WriteRecord({"created", progid, GuidText(clsid_)});

  unknown_.As(IID_IDispatch, dispatch_);
  ProbeSafety(unknown_.get(), clsid_);

  // A control that asks for its site first (OLEMISC_SETCLIENTSITEFIRST) gets it before
  // its persistence is initialised; every other control after, as browsers do.
  site_ = ax::MakeObject<container::ClientSite>(window_.Ensure());
  DWORD misc = 0;
  if (SUCCEEDED(unknown_.As(IID_IOleObject, ole_object_)) &&
      SUCCEEDED(ole_object_->GetMiscStatus(DVASPECT_CONTENT, &misc)) &&
      (misc & OLEMISC_SETCLIENTSITEFIRST)) {
    SetSite();
  }
  InitialisePersistence(params);
  if (!site_set_) SetSite();
  Activate();
  AdviseEvents(events);
  return S_OK;
}

void ControlSession::InitialisePersistence(const Properties* params) {
  if (params) {
    if (HRESULT hr = LoadFromBag(*params); FAILED(hr)) LogFailure("load", hr);
    return;
  }
  win::ComPtr<IPersistPropertyBag> bag;
  if (SUCCEEDED(unknown_.As(IID_IPersistPropertyBag, bag))) {
    if (HRESULT hr = bag->InitNew(); FAILED(hr)) LogFailure("init", hr);
    return;
  }
  win::ComPtr<IPersistStreamInit> stream;
  if (SUCCEEDED(unknown_.As(IID_IPersistStreamInit, stream))) {
    if (HRESULT hr = stream->InitNew(); FAILED(hr)) LogFailure("init", hr);
    return;
  }
  LogFailure("init", E_NOINTERFACE);
}

void ControlSession::SetSite() {
  site_set_ = true;
  if (!ole_object_ || !site_) return;
  if (HRESULT hr = ole_object_->SetClientSite(site_.get()); FAILED(hr)) LogFailure("site", hr);
  ole_object_->SetHostNames(L"host", nullptr);
}

bool ControlSession::ExtentInPixels(SIZE& pixels) {
  SIZEL himetric{};
  if (!ole_object_ || FAILED(ole_object_->GetExtent(DVASPECT_CONTENT, &himetric))) return false;
  pixels.cx = container::HimetricToPixels(himetric.cx);
  pixels.cy = container::HimetricToPixels(himetric.cy);
  return true;
}

void ControlSession::Activate() {
  if (!ole_object_) {
    LogFailure("activate", E_NOINTERFACE);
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
  if (FAILED(hr)) LogFailure("activate", hr);
  unknown_.As(IID_IOleInPlaceObject, in_place_);
}

// The first connection point the control enumerates, with the names of its interface
// when the control's type information knows them.
HRESULT ControlSession::EnumeratedEventPoint(container::EventInterface& events) {
  win::ComPtr<IConnectionPointContainer> container;
  HRESULT hr = unknown_.As(IID_IConnectionPointContainer, container);
  win::ComPtr<IEnumConnectionPoints> points;
  if (SUCCEEDED(hr)) hr = container->EnumConnectionPoints(points.put());
  if (SUCCEEDED(hr) && !points) hr = E_POINTER;
  ULONG fetched = 0;
  if (SUCCEEDED(hr)) hr = points->Next(1, connection_.put(), &fetched);
  if (hr == S_FALSE || (SUCCEEDED(hr) && (fetched != 1 || !connection_))) hr = CONNECT_E_NOCONNECTION;
  if (SUCCEEDED(hr)) hr = connection_->GetConnectionInterface(&events.iid);
  if (FAILED(hr)) return hr;
  container::EventInterface named;
  if (SUCCEEDED(container::FindEventInterface(unknown_.get(), clsid_, named)) && named.iid == events.iid) {
    events.info = named.info;
  }
  return S_OK;
}

void ControlSession::AdviseEvents(Events how) {
  container::EventInterface events;
  HRESULT hr;
  if (how == Events::kEnumerated) {
    hr = EnumeratedEventPoint(events);
  } else {
    hr = container::FindEventInterface(unknown_.get(), clsid_, events);
    win::ComPtr<IConnectionPointContainer> container;
    if (SUCCEEDED(hr)) hr = unknown_.As(IID_IConnectionPointContainer, container);
    if (SUCCEEDED(hr)) hr = container->FindConnectionPoint(events.iid, connection_.put());
  }
  if (SUCCEEDED(hr) && !connection_) hr = E_POINTER;
  if (SUCCEEDED(hr)) {
    sink_ = ax::MakeObject<container::EventSink>(events.iid, events.info, &listener_);
    hr = sink_ ? connection_->Advise(sink_.get(), &cookie_) : E_OUTOFMEMORY;
  }
  if (FAILED(hr)) {
    connection_.reset();
    if (sink_) sink_->Detach();
    sink_.reset();
    cookie_ = 0;
    LogFailure("events", hr);
  }
}

void ControlSession::Invoke(const std::string& member, WORD flags,
                            const std::vector<ScriptArg>& args) {
  EXCEPINFO excep{};
  if (!dispatch_) {
    LogError(member, E_NOINTERFACE, excep);
    return;
  }
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = S_OK;
  if (member.size() > 1 && member[0] == '#') {
    // "#<DISPID>" (decimal or 0x hex): invoked by number, as a caller bound early does.
    id = static_cast<DISPID>(std::strtoul(member.c_str() + 1, nullptr, 0));
  } else {
    std::wstring wide = Widen(member);
    LPOLESTR names[] = {wide.data()};
    hr = dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
      LogError(member, hr, excep);
      return;
    }
  }
  CallArguments arguments;
  if (FAILED(hr = arguments.Prepare(args))) {
    LogError(member, hr, excep);
    return;
  }
  DISPPARAMS params = arguments.Params();
  DISPID put_id = DISPID_PROPERTYPUT;
  if (flags & DISPATCH_PROPERTYPUT) {
    params.cNamedArgs = 1;
    params.rgdispidNamedArgs = &put_id;
  }
  container::Variant result;
  UINT arg_error = 0;
  hr = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                         (flags & DISPATCH_PROPERTYPUT) ? nullptr : result.get(), &excep,
                         &arg_error);
  if (FAILED(hr)) {
    LogError(member, hr, excep);
  } else {
    WriteRecord({"result", member, FormatValue(FromVariant(result.value()))});
  }
  FreeExcepInfo(excep);
  // What the callee left in each by-reference argument.
  for (size_t i = 0; i < args.size(); ++i) {
    if (const VARIANT* value = arguments.ReferencedValue(i)) {
      WriteRecord({"ref", member, std::to_string(i + 1), FormatValue(FromVariant(*value))});
    }
  }
}

void ControlSession::LogExtent() {
  SIZEL himetric{};
  HRESULT hr = ole_object_ ? ole_object_->GetExtent(DVASPECT_CONTENT, &himetric) : E_NOINTERFACE;
  if (FAILED(hr)) {
    LogFailure("extent", hr);
    return;
  }
  WriteRecord({"extent", std::to_string(himetric.cx), std::to_string(himetric.cy)});
}

void ControlSession::Draw(const std::wstring& path) {
  win::ComPtr<IViewObject> view;
  SIZE size{};
  HRESULT hr = unknown_.As(IID_IViewObject, view);
  if (SUCCEEDED(hr) && !ExtentInPixels(size)) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = DrawToBitmapFile(view.get(), size.cx, size.cy, path);
  if (FAILED(hr)) {
    LogFailure("draw", hr);
    return;
  }
  WriteRecord({"draw", Narrow(path), std::to_string(size.cx), std::to_string(size.cy)});
}

void ControlSession::Save() {
  win::ComPtr<IPersistPropertyBag> persist;
  HRESULT hr = unknown_.As(IID_IPersistPropertyBag, persist);
  if (SUCCEEDED(hr)) {
    auto bag = ax::MakeObject<container::PropertyBag>([](const std::wstring& name, const VARIANT& value) {
      WriteRecord({"prop", Narrow(name), FormatValue(FromVariant(value))});
    });
    hr = bag ? persist->Save(bag.get(), TRUE, TRUE) : E_OUTOFMEMORY;
  }
  if (FAILED(hr)) LogFailure("save", hr);
}

void ControlSession::Load(const Properties& properties) {
  if (HRESULT hr = LoadFromBag(properties); FAILED(hr)) LogFailure("load", hr);
}

HRESULT ControlSession::LoadFromBag(const Properties& properties) {
  win::ComPtr<IPersistPropertyBag> persist;
  HRESULT hr = unknown_.As(IID_IPersistPropertyBag, persist);
  auto bag = ax::MakeObject<container::PropertyBag>();
  if (SUCCEEDED(hr) && !bag) hr = E_OUTOFMEMORY;
  for (size_t i = 0; SUCCEEDED(hr) && i < properties.size(); ++i) {
    container::Variant value;
    hr = ToVariant(properties[i].second, *value.get());
    if (SUCCEEDED(hr)) hr = bag->Put(Widen(properties[i].first), value.value());
  }
  if (SUCCEEDED(hr)) hr = persist->Load(bag.get(), nullptr);
  return hr;
}

win::ComPtr<IUnknown> ControlSession::Release() {
  if (!unknown_) return {};
  if (in_place_) {
    if (HRESULT hr = in_place_->InPlaceDeactivate(); FAILED(hr)) LogFailure("deactivate", hr);
  }
  if (ole_object_) {
    if (HRESULT hr = ole_object_->Close(OLECLOSE_NOSAVE); FAILED(hr)) LogFailure("close", hr);
  }
  if (connection_) {
    if (HRESULT hr = connection_->Unadvise(cookie_); FAILED(hr)) LogFailure("unadvise", hr);
  }
  if (sink_) sink_->Detach();
  if (ole_object_ && site_set_) ole_object_->SetClientSite(nullptr);
  if (site_) site_->SetPositionHandler({});
  connection_.reset();
  sink_.reset();
  in_place_.reset();
  ole_object_.reset();
  dispatch_.reset();
  site_.reset();
  site_set_ = false;
  cookie_ = 0;
  win::ComPtr<IUnknown> last = std::move(unknown_);
  unknown_.reset();
  WriteRecord({"released"});
  return last;
}

}  // namespace host
