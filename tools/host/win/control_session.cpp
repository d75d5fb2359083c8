#include "control_session.h"

#include <olectl.h>

#include <cstdlib>
#include <cwchar>

#include "../core/logged_value.h"
#include "../core/text_codec.h"
#include "bitmap_file.h"
#include "log_writer.h"
#include "container/property_bag.h"
#include "safety_probe.h"
#include "container/variant.h"
#include "variant_convert.h"

namespace host {
namespace {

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
  CLSID clsid{};
  HRESULT hr = ResolveClass(wide_name, clsid);
  if (SUCCEEDED(hr)) {
    progid_ = wide_name.front() == L'{' ? ProgIdOf(clsid) : name;
    container::EmbeddedControl::Load load;
    if (params) {
      load = [this, params](IUnknown* control) { return LoadFromBag(control, *params); };
    }
    hr = embedded_.Create(clsid, events, load);
  }
  if (FAILED(hr)) LogFailure("create", hr);
  return hr;
}

void ControlSession::OnCreated(IUnknown* control, const CLSID& clsid) {
  WriteRecord({"created", progid_, GuidText(clsid)});
  ProbeSafety(control, clsid);
}

void ControlSession::OnStepFailed(const char* step, HRESULT hr) { LogFailure(step, hr); }

void ControlSession::Invoke(const std::string& member, WORD flags,
                            const std::vector<ScriptArg>& args) {
  EXCEPINFO excep{};
  const win::ComPtr<IDispatch>& dispatch_ = embedded_.dispatch();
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
  container::InvokeArguments arguments(args.size());
  if (FAILED(hr = PrepareArguments(args, arguments))) {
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
    if (const VARIANT* value = arguments.Referenced(i)) {
      WriteRecord({"ref", member, std::to_string(i + 1), FormatValue(FromVariant(*value))});
    }
  }
}

void ControlSession::LogExtent() {
  SIZEL himetric{};
  IOleObject* ole_object = embedded_.ole_object();
  HRESULT hr = ole_object ? ole_object->GetExtent(DVASPECT_CONTENT, &himetric) : E_NOINTERFACE;
  if (FAILED(hr)) {
    LogFailure("extent", hr);
    return;
  }
  WriteRecord({"extent", std::to_string(himetric.cx), std::to_string(himetric.cy)});
}

void ControlSession::Draw(const std::wstring& path) {
  win::ComPtr<IViewObject> view;
  SIZE size{};
  HRESULT hr = win::ComPtr<IUnknown>(embedded_.unknown()).As(IID_IViewObject, view);
  if (SUCCEEDED(hr) && !embedded_.ExtentInPixels(size)) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = DrawToBitmapFile(view.get(), size.cx, size.cy, path);
  if (FAILED(hr)) {
    LogFailure("draw", hr);
    return;
  }
  WriteRecord({"draw", Narrow(path), std::to_string(size.cx), std::to_string(size.cy)});
}

void ControlSession::Save() {
  win::ComPtr<IPersistPropertyBag> persist;
  HRESULT hr = win::ComPtr<IUnknown>(embedded_.unknown()).As(IID_IPersistPropertyBag, persist);
  if (SUCCEEDED(hr)) {
    auto bag = ax::MakeObject<container::PropertyBag>([](const std::wstring& name, const VARIANT& value) {
      WriteRecord({"prop", Narrow(name), FormatValue(FromVariant(value))});
    });
    hr = bag ? persist->Save(bag.get(), TRUE, TRUE) : E_OUTOFMEMORY;
  }
  if (FAILED(hr)) LogFailure("save", hr);
}

void ControlSession::Load(const Properties& properties) {
  if (HRESULT hr = LoadFromBag(embedded_.unknown(), properties); FAILED(hr)) LogFailure("load", hr);
}

HRESULT ControlSession::LoadFromBag(IUnknown* control, const Properties& properties) {
  win::ComPtr<IPersistPropertyBag> persist;
  HRESULT hr = win::ComPtr<IUnknown>(control).As(IID_IPersistPropertyBag, persist);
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
  if (!embedded_.alive()) return {};
  win::ComPtr<IUnknown> last = embedded_.Release();
  WriteRecord({"released"});
  return last;
}

}  // namespace host
