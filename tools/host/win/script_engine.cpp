#include <windows.h>
#include <initguid.h>  // the script engines' interface IDs are defined here
#include <activscp.h>

#include "script_engine.h"

#include <cwchar>

#include "ax/object.h"
#include "../core/logged_value.h"
#include "log_writer.h"

namespace host {
namespace {

void FreeStrings(EXCEPINFO& excep) {
  SysFreeString(excep.bstrSource);
  SysFreeString(excep.bstrDescription);
  SysFreeString(excep.bstrHelpFile);
  excep = EXCEPINFO{};
}

}  // namespace

class ScriptSite final : public ax::Object<ScriptSite, ax::Implements<IActiveScriptSite, IID_IActiveScriptSite>,
                                           ax::Implements<IActiveScriptSiteWindow, IID_IActiveScriptSiteWindow>> {
 public:
  explicit ScriptSite(ScriptOwner& owner) : owner_(owner) {}

  // IActiveScriptSite
  STDMETHODIMP GetLCID(LCID* lcid) override {
    if (!lcid) return E_POINTER;
    *lcid = LOCALE_USER_DEFAULT;
    return S_OK;
  }
  STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) override {
    if (info) *info = nullptr;
    if (item) *item = nullptr;
    if (!name) return E_INVALIDARG;
    IUnknown* object = owner_.NamedItem(name);
    if (!object) return TYPE_E_ELEMENTNOTFOUND;
    if (mask & SCRIPTINFO_IUNKNOWN) {
      if (!item) return E_POINTER;
      object->AddRef();
      *item = object;
    }
    if (mask & SCRIPTINFO_ITYPEINFO) {
      // The page's objects are reached late-bound; event handlers are bound by the host.
      if (!info) return E_POINTER;
    }
    return S_OK;
  }
  STDMETHODIMP GetDocVersionString(BSTR* version) override {
    if (version) *version = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
  STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
  STDMETHODIMP OnScriptError(IActiveScriptError* error) override {
    if (!error) return E_POINTER;
    DWORD context = 0;
    ULONG line = 0;
    LONG column = 0;
    error->GetSourcePosition(&context, &line, &column);
    EXCEPINFO excep{};
    std::string description;
    if (SUCCEEDED(error->GetExceptionInfo(&excep))) {
      if (excep.pfnDeferredFillIn) excep.pfnDeferredFillIn(&excep);
      if (excep.bstrDescription) description = Narrow(excep.bstrDescription, SysStringLen(excep.bstrDescription));
      // An error without words (a failed call the engine passes on) is named by its code.
      if (description.empty()) description = FormatHresult(static_cast<uint32_t>(excep.scode ? excep.scode : excep.wCode));
      FreeStrings(excep);
    }
    // The engine counts lines from 0; the page from 1.
    owner_.ScriptError(static_cast<int>(line) + 1, description);
    return S_OK;
  }
  STDMETHODIMP OnEnterScript() override { return S_OK; }
  STDMETHODIMP OnLeaveScript() override { return S_OK; }

  // IActiveScriptSiteWindow
  STDMETHODIMP GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = owner_.Window();
    return S_OK;
  }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

 private:
  friend std::default_delete<ScriptSite>;
  ~ScriptSite() = default;
  ScriptOwner& owner_;
};

std::unique_ptr<ScriptEngine> ScriptEngine::Start(const std::string& language, ScriptOwner& owner,
                                                  const std::vector<ScriptItem>& items, HRESULT& hr) {
  std::unique_ptr<ScriptEngine> engine(new ScriptEngine());
  CLSID clsid{};
  hr = CLSIDFromProgID(language == "vbscript" ? L"VBScript" : L"JScript", &clsid);
  if (SUCCEEDED(hr))
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript, engine->script_.put_void());
  if (SUCCEEDED(hr)) hr = engine->script_.As(IID_IActiveScriptParse, engine->parse_);
  if (SUCCEEDED(hr)) {
    engine->site_ = ax::MakeObject<ScriptSite>(owner);
    hr = engine->site_ ? engine->script_->SetScriptSite(engine->site_.get()) : E_OUTOFMEMORY;
  }
  if (SUCCEEDED(hr)) hr = engine->parse_->InitNew();
  for (size_t i = 0; SUCCEEDED(hr) && i < items.size(); ++i)
    hr = engine->script_->AddNamedItem(items[i].name.c_str(), items[i].flags);
  if (SUCCEEDED(hr)) hr = engine->script_->SetScriptState(SCRIPTSTATE_CONNECTED);
  if (FAILED(hr)) return nullptr;
  return engine;
}

ScriptEngine::~ScriptEngine() { Close(); }

HRESULT ScriptEngine::Run(const std::string& utf8, int firstLine) {
  if (!parse_) return E_UNEXPECTED;
  const std::wstring text = Widen(utf8);
  EXCEPINFO excep{};
  const HRESULT hr = parse_->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 0,
                                             static_cast<ULONG>(firstLine > 0 ? firstLine - 1 : 0),
                                             SCRIPTTEXT_ISVISIBLE, nullptr, &excep);
  FreeStrings(excep);
  return hr;
}

HRESULT ScriptEngine::Call(const std::string& function, const DISPPARAMS* params) {
  if (!script_) return E_UNEXPECTED;
  win::ComPtr<IDispatch> global;
  HRESULT hr = script_->GetScriptDispatch(nullptr, global.put());
  if (FAILED(hr) || !global) return FAILED(hr) ? hr : E_POINTER;
  std::wstring name = Widen(function);
  LPOLESTR names[] = {name.data()};
  DISPID id = DISPID_UNKNOWN;
  hr = global->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return DISP_E_UNKNOWNNAME;
  DISPPARAMS copy = params ? *params : DISPPARAMS{};
  copy.cNamedArgs = 0;
  copy.rgdispidNamedArgs = nullptr;
  EXCEPINFO excep{};
  VARIANT result;
  VariantInit(&result);
  hr = global->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &copy, &result, &excep, nullptr);
  VariantClear(&result);
  FreeStrings(excep);
  return hr;
}

HRESULT ScriptEngine::CallObject(IDispatch* function) {
  if (!function) return E_POINTER;
  DISPPARAMS none{};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO excep{};
  const HRESULT hr = function->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none,
                                      &result, &excep, nullptr);
  VariantClear(&result);
  FreeStrings(excep);
  return hr;
}

void ScriptEngine::Close() {
  if (script_) script_->Close();
  parse_.reset();
  script_.reset();
  site_.reset();
}

}  // namespace host
