#include "com_object_host.h"

#include <objsafe.h>
#include <ocidl.h>
#include <olectl.h>

#include "container/embedded_control.h"
#include "container/invoke_arguments.h"
#include "container/variant.h"
#include "script_error.h"
#include "type_members.h"
#include "variant_json.h"
#include "wide_text.h"
#include "win/com_ptr.h"

namespace devicebridge {
namespace {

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

// The page's arguments in `out` (sized for `args`). A by-reference parameter (from the
// member's type info) gets a VT_BYREF pointer to a holder of the parameter's own type,
// which the callee may change and which is read back afterwards.
HRESULT PrepareArguments(const std::vector<bridge::Value>& args, const std::vector<VARTYPE>& types,
                         container::InvokeArguments& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const VARTYPE type = i < types.size() ? types[i] : VARTYPE(VT_VARIANT);
    if (!(type & VT_BYREF)) {
      if (HRESULT hr = ToVariant(args[i], out.ByValue(i)); FAILED(hr)) return hr;
      continue;
    }
    if (HRESULT hr = ToVariant(args[i], out.Holder(i)); FAILED(hr)) return hr;
    if (HRESULT hr = out.PassByReference(i, type & ~VT_BYREF); FAILED(hr)) return hr;
  }
  return S_OK;
}

// What the callee left in each by-reference argument, by position.
std::vector<std::pair<std::size_t, bridge::Value>> ByRefValues(const container::InvokeArguments& arguments,
                                                               std::size_t count) {
  std::vector<std::pair<std::size_t, bridge::Value>> values;
  for (size_t i = 0; i < count; ++i) {
    if (const VARIANT* value = arguments.Referenced(i)) values.emplace_back(i, FromVariant(*value));
  }
  return values;
}

struct ExcepInfo {
  EXCEPINFO value{};
  ~ExcepInfo() {
    SysFreeString(value.bstrSource);
    SysFreeString(value.bstrDescription);
    SysFreeString(value.bstrHelpFile);
  }
};

}  // namespace

// One control of the connection, from creation to release, embedded as a browser
// embeds it (the shared container pieces); its events go to the connection's session.
class ComObjectHost::Hosted final : public container::EventHandler,
                                    private container::EmbeddingObserver {
 public:
  Hosted(std::uint32_t handle, const std::string& progid, EventTarget& events, container::HostWindow& window)
      : handle_(handle), progid_(progid), events_(events), embedded_(window, *this, *this, L"devicebridge") {}
  Hosted(const Hosted&) = delete;
  Hosted& operator=(const Hosted&) = delete;
  // Deactivates, closes, unadvises and drops every interface; the control's last
  // reference goes here, so its ports, sockets and devices close now.
  ~Hosted() override { embedded_.Release(); }

  HRESULT Create(const CLSID& clsid, bridge::Created& created) {
    HRESULT hr = embedded_.Create(clsid);
    if (SUCCEEDED(hr) && !embedded_.dispatch()) hr = E_NOINTERFACE;  // nothing to call
    if (FAILED(hr)) {
      embedded_.Release();
      return hr;
    }
    created.members = MembersOf(embedded_.dispatch().get());
    created.events = EventNamesOf(embedded_.event_info().get());
    return S_OK;
  }

  bridge::CallOutcome Call(bridge::MemberKind kind, const std::string& member,
                           const std::vector<bridge::Value>& args) {
    bridge::CallOutcome outcome;
    // Held until the call returns, whatever runs inside it.
    const win::ComPtr<IDispatch> dispatch = embedded_.dispatch();
    std::wstring wide = ToWide(member);
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    if (!dispatch || FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
      outcome.unknown_member = true;
      return outcome;
    }
    const KindFlags* how = &kKindFlags[0];
    for (const auto& row : kKindFlags) {
      if (row.kind == kind) how = &row;
    }
    container::InvokeArguments arguments(args.size());
    ExcepInfo excep;
    HRESULT hr = PrepareArguments(args, ParameterTypesOf(dispatch.get(), id, how->invoke), arguments);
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
    hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, how->flags, &params,
                          how->flags == DISPATCH_PROPERTYPUT ? nullptr : result.get(),
                          &excep.value, &arg_error);
    if (FAILED(hr)) {
      outcome.error = ScriptErrorOf(hr, excep.value);
      return outcome;
    }
    outcome.result = FromVariant(result.value());
    outcome.byref = ByRefValues(arguments, args.size());
    return outcome;
  }

  void OnFired(const std::string& name, const DISPPARAMS* params) override {
    std::vector<bridge::Value> args;
    if (params && params->rgvarg) {
      for (UINT i = params->cArgs; i > 0; --i) args.push_back(FromVariant(params->rgvarg[i - 1]));
    }
    events_.OnEvent(handle_, name, args);
  }

 private:
  // What a browser asks before it scripts a control and hands it page data.
  void OnCreated(IUnknown* control, const CLSID&) override {
    win::ComPtr<IObjectSafety> safety;
    if (FAILED(win::ComPtr<IUnknown>(control).As(IID_IObjectSafety, safety))) return;
    for (const auto& request : kSafety) {
      safety->SetInterfaceSafetyOptions(*request.iid, request.option, request.option);
    }
  }
  // A step that fails leaves the control as far as it got, as in a browser.
  void OnStepFailed(const char* step, HRESULT hr) override { events_.OnStepFailed(progid_, step, hr); }

  std::uint32_t handle_;
  std::string progid_;
  EventTarget& events_;
  container::EmbeddedControl embedded_;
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
  auto hosted = std::make_unique<Hosted>(handle, control.progid, events_, window_);
  bridge::Created created;
  created.handle = handle;
  const std::uint32_t outer = running_;
  running_ = 0;
  hr = hosted->Create(clsid, created);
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
