#include "com_object_host.h"

#include <objsafe.h>
#include <ocidl.h>
#include <olectl.h>

#include "container/client_site.h"
#include "container/event_discovery.h"
#include "container/event_sink.h"
#include "container/units.h"
#include "container/variant.h"
#include "script_error.h"
#include "type_members.h"
#include "variant_json.h"
#include "wide_text.h"
#include "win/com_ptr.h"

namespace devicebridge {
namespace {

constexpr SIZE kDefaultPixels{100, 50};  // for a control that reports no extent

struct SafetyRequest {
  const IID* iid;
  DWORD option;
};
// What a browser asks before it scripts a control and hands it page data.
const SafetyRequest kSafety[] = {
    {&IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER},
    {&IID_IPersistPropertyBag, INTERFACESAFE_FOR_UNTRUSTED_DATA},
};

struct KindFlags {
  bridge::MemberKind kind;
  WORD flags;
  INVOKEKIND invoke;
};
const KindFlags kKindFlags[] = {
    {bridge::MemberKind::kMethod, DISPATCH_METHOD, INVOKE_FUNC},
    {bridge::MemberKind::kGet, DISPATCH_PROPERTYGET, INVOKE_PROPERTYGET},
    {bridge::MemberKind::kPut, DISPATCH_PROPERTYPUT, INVOKE_PROPERTYPUT},
};

// The arguments of one Invoke, last first as DISPPARAMS wants them. A by-reference
// parameter (from the member's type info) gets a VT_BYREF pointer to a holder of the
// parameter's own type, which the callee may change and which is read back afterwards.
class Arguments {
 public:
  Arguments() = default;
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
  ~Arguments() {
    for (auto& v : passed_) VariantClear(&v);
    for (auto& v : holders_) VariantClear(&v);
  }

  HRESULT Prepare(const std::vector<bridge::Value>& args, const std::vector<VARTYPE>& types) {
    const size_t n = args.size();
    // Sized once: `passed_` entries point into `holders_`, which must never move.
    passed_.assign(n, VARIANT{});
    holders_.assign(n, VARIANT{});
    by_ref_.assign(n, false);
    for (auto& v : passed_) VariantInit(&v);
    for (auto& v : holders_) VariantInit(&v);
    for (size_t i = 0; i < n; ++i) {
      VARIANT& slot = passed_[n - 1 - i];
      const VARTYPE type = i < types.size() ? types[i] : VARTYPE(VT_VARIANT);
      if (!(type & VT_BYREF)) {
        if (HRESULT hr = ToVariant(args[i], slot); FAILED(hr)) return hr;
        continue;
      }
      VARIANT& holder = holders_[i];
      if (HRESULT hr = ToVariant(args[i], holder); FAILED(hr)) return hr;
      const VARTYPE target = type & ~VT_BYREF;
      by_ref_[i] = true;
      if (target == VT_VARIANT) {
        V_VT(&slot) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&slot) = &holder;
        continue;
      }
      if (HRESULT hr = VariantChangeType(&holder, &holder, 0, target); FAILED(hr)) return hr;
      V_VT(&slot) = VT_BYREF | target;
      V_BYREF(&slot) = &holder.lVal;  // the union's start, whatever its member
    }
    return S_OK;
  }

  DISPPARAMS Params() {
    DISPPARAMS params{};
    params.rgvarg = passed_.empty() ? nullptr : passed_.data();
    params.cArgs = static_cast<UINT>(passed_.size());
    return params;
  }

  std::vector<std::pair<std::size_t, bridge::Value>> ByRef() const {
    std::vector<std::pair<std::size_t, bridge::Value>> values;
    for (size_t i = 0; i < by_ref_.size(); ++i) {
      if (by_ref_[i]) values.emplace_back(i, FromVariant(holders_[i]));
    }
    return values;
  }

 private:
  std::vector<VARIANT> passed_;
  std::vector<VARIANT> holders_;
  std::vector<bool> by_ref_;
};

struct ExcepInfo {
  EXCEPINFO value{};
  ~ExcepInfo() {
    SysFreeString(value.bstrSource);
    SysFreeString(value.bstrDescription);
    SysFreeString(value.bstrHelpFile);
  }
};

}  // namespace

// One control of the connection, from creation to release.
class ComObjectHost::Hosted final : public container::EventHandler {
 public:
  Hosted(std::uint32_t handle, EventTarget& events) : handle_(handle), events_(events) {}
  Hosted(const Hosted&) = delete;
  Hosted& operator=(const Hosted&) = delete;
  ~Hosted() override { Close(); }

  HRESULT Create(const CLSID& clsid, container::HostWindow& window, bridge::Created& created) {
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  unknown_.put_void());
    if (SUCCEEDED(hr) && !unknown_) hr = E_POINTER;
    if (SUCCEEDED(hr)) hr = unknown_.As(IID_IDispatch, dispatch_);
    if (FAILED(hr)) {
      unknown_.reset();
      return hr;
    }
    AskSafety();
    site_ = ax::MakeObject<container::ClientSite>(window.Ensure());
    if (!site_) return E_OUTOFMEMORY;
    // A control that asks for its site first (OLEMISC_SETCLIENTSITEFIRST) gets it before
    // its persistence is initialised; every other control after, as browsers do.
    DWORD misc = 0;
    const bool site_first = SUCCEEDED(unknown_.As(IID_IOleObject, ole_object_)) &&
                            SUCCEEDED(ole_object_->GetMiscStatus(DVASPECT_CONTENT, &misc)) &&
                            (misc & OLEMISC_SETCLIENTSITEFIRST);
    if (site_first) SetSite();
    InitNew();
    if (!site_first) SetSite();
    Activate(window);
    created.events = AdviseEvents(clsid);
    created.members = MembersOf(dispatch_.get());
    return S_OK;
  }

  bridge::CallOutcome Call(bridge::MemberKind kind, const std::string& member,
                           const std::vector<bridge::Value>& args) {
    bridge::CallOutcome outcome;
    std::wstring wide = ToWide(member);
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
      outcome.unknown_member = true;
      return outcome;
    }
    const KindFlags* how = &kKindFlags[0];
    for (const auto& row : kKindFlags) {
      if (row.kind == kind) how = &row;
    }
    Arguments arguments;
    ExcepInfo excep;
    HRESULT hr = arguments.Prepare(args, ParameterTypesOf(dispatch_.get(), id, how->invoke));
    if (FAILED(hr)) {
      outcome.error = ScriptErrorOf(hr, excep.value);
      return outcome;
    }
    DISPPARAMS params = arguments.Params();
    DISPID put_id = DISPID_PROPERTYPUT;
    if (how->flags == DISPATCH_PROPERTYPUT) {
      params.cNamedArgs = 1;
      params.rgdispidNamedArgs = &put_id;
    }
    container::Variant result;
    UINT arg_error = 0;
    // The control may be released by what runs inside the call; keep it until it returns.
    win::ComPtr<IDispatch> dispatch = dispatch_;
    hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, how->flags, &params,
                          how->flags == DISPATCH_PROPERTYPUT ? nullptr : result.get(),
                          &excep.value, &arg_error);
    if (FAILED(hr)) {
      outcome.error = ScriptErrorOf(hr, excep.value);
    } else {
      outcome.result = FromVariant(result.value());
    }
    outcome.byref = arguments.ByRef();
    return outcome;
  }

  // Deactivates, closes, unadvises and drops every interface; the control's last
  // reference goes here, so its ports, sockets and devices close now.
  void Close() {
    if (!unknown_) return;
    if (in_place_) in_place_->InPlaceDeactivate();
    if (ole_object_) ole_object_->Close(OLECLOSE_NOSAVE);
    if (connection_) connection_->Unadvise(cookie_);
    if (sink_) sink_->Detach();
    if (ole_object_ && site_set_) ole_object_->SetClientSite(nullptr);
    if (site_) site_->SetPositionHandler({});
    connection_.reset();
    sink_.reset();
    in_place_.reset();
    ole_object_.reset();
    dispatch_.reset();
    site_.reset();
    unknown_.reset();
  }

  void OnFired(const std::string& name, const DISPPARAMS* params) override {
    std::vector<bridge::Value> args;
    if (params && params->rgvarg) {
      for (UINT i = params->cArgs; i > 0; --i) args.push_back(FromVariant(params->rgvarg[i - 1]));
    }
    events_.OnEvent(handle_, name, args);
  }

 private:
  void AskSafety() {
    win::ComPtr<IObjectSafety> safety;
    if (FAILED(unknown_.As(IID_IObjectSafety, safety))) return;
    for (const auto& request : kSafety) {
      safety->SetInterfaceSafetyOptions(*request.iid, request.option, request.option);
    }
  }

  void InitNew() {
    win::ComPtr<IPersistPropertyBag> bag;
    if (SUCCEEDED(unknown_.As(IID_IPersistPropertyBag, bag))) {
      bag->InitNew();
      return;
    }
    win::ComPtr<IPersistStreamInit> stream;
    if (SUCCEEDED(unknown_.As(IID_IPersistStreamInit, stream))) stream->InitNew();
  }

  void SetSite() {
    site_set_ = true;
    if (!ole_object_) return;
    ole_object_->SetClientSite(site_.get());
    ole_object_->SetHostNames(L"devicebridge", nullptr);
  }

  void Activate(container::HostWindow& window) {
    if (!ole_object_) return;
    SIZE size = kDefaultPixels;
    SIZEL himetric{};
    if (SUCCEEDED(ole_object_->GetExtent(DVASPECT_CONTENT, &himetric))) {
      size = {container::HimetricToPixels(himetric.cx), container::HimetricToPixels(himetric.cy)};
    }
    if (size.cx <= 0 || size.cy <= 0) size = kDefaultPixels;
    RECT rect{8, 8, 8 + size.cx, 8 + size.cy};
    site_->SetRect(rect);
    window.FitTo(rect);
    site_->SetPositionHandler([this](const RECT& moved) {
      win::ComPtr<IOleInPlaceObject> in_place;
      if (SUCCEEDED(unknown_.As(IID_IOleInPlaceObject, in_place))) {
        in_place->SetObjectRects(&moved, &moved);
      }
    });
    ole_object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, window.handle(), &rect);
    unknown_.As(IID_IOleInPlaceObject, in_place_);
  }

  // Advises the sink on the default source interface; the names of its events.
  std::vector<std::string> AdviseEvents(const CLSID& clsid) {
    container::EventInterface events;
    if (FAILED(container::FindEventInterface(unknown_.get(), clsid, events))) return {};
    win::ComPtr<IConnectionPointContainer> points;
    if (FAILED(unknown_.As(IID_IConnectionPointContainer, points)) ||
        FAILED(points->FindConnectionPoint(events.iid, connection_.put())) || !connection_) {
      connection_.reset();
      return {};
    }
    sink_ = ax::MakeObject<container::EventSink>(events.iid, events.info, this);
    if (!sink_ || FAILED(connection_->Advise(static_cast<IDispatch*>(sink_.get()), &cookie_))) {
      sink_.reset();
      connection_.reset();
      return {};
    }
    return EventNamesOf(events.info.get());
  }

  std::uint32_t handle_;
  EventTarget& events_;
  win::ComPtr<IUnknown> unknown_;
  win::ComPtr<IDispatch> dispatch_;
  win::ComPtr<IOleObject> ole_object_;
  win::ComPtr<IOleInPlaceObject> in_place_;
  win::ComPtr<container::ClientSite> site_;
  bool site_set_ = false;
  win::ComPtr<IConnectionPoint> connection_;
  win::ComPtr<container::EventSink> sink_;
  DWORD cookie_ = 0;
};

ComObjectHost::ComObjectHost(EventTarget& events) : events_(events) {}

ComObjectHost::~ComObjectHost() {
  // In the order they were made, as the session releases them.
  while (!hosted_.empty()) hosted_.erase(hosted_.begin());
}

bridge::CreateOutcome ComObjectHost::Create(const bridge::ControlEntry& control) {
  bridge::CreateOutcome outcome;
  CLSID clsid{};
  std::wstring text = ToWide(control.clsid);
  HRESULT hr = CLSIDFromString(text.data(), &clsid);
  if (FAILED(hr)) {
    outcome.hresult = static_cast<std::int32_t>(hr);
    return outcome;
  }
  const std::uint32_t handle = next_handle_++;
  auto hosted = std::make_unique<Hosted>(handle, events_);
  bridge::Created created;
  created.handle = handle;
  const std::uint32_t outer = running_;
  running_ = 0;
  hr = hosted->Create(clsid, window_, created);
  running_ = outer;
  if (FAILED(hr)) {
    outcome.hresult = static_cast<std::int32_t>(hr);
    return outcome;
  }
  hosted_.emplace(handle, std::move(hosted));
  outcome.created = std::move(created);
  return outcome;
}

bridge::CallOutcome ComObjectHost::Call(std::uint32_t handle, bridge::MemberKind kind,
                                        const std::string& member,
                                        const std::vector<bridge::Value>& args) {
  const auto found = hosted_.find(handle);
  if (found == hosted_.end()) {
    bridge::CallOutcome outcome;
    outcome.unknown_member = true;
    return outcome;
  }
  const std::uint32_t outer = running_;
  running_ = handle;
  bridge::CallOutcome outcome = found->second->Call(kind, member, args);
  running_ = outer;
  return outcome;
}

void ComObjectHost::Release(std::uint32_t handle) {
  const auto found = hosted_.find(handle);
  if (found == hosted_.end()) return;
  // Out of the map first: the control's last release may run code that reaches back.
  std::unique_ptr<Hosted> hosted = std::move(found->second);
  hosted_.erase(found);
  hosted.reset();
}

}  // namespace devicebridge
