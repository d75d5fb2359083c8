// The probe DLL's exports: class objects for its two classes, the unload answer, and
// registration (the registry layout as data, written and removed by one routine each).
#include <windows.h>
#include <olectl.h>

#include <string>

#include "probe.h"
#include "probe_control.h"
#include "probe_module.h"

namespace probe {
namespace {

HMODULE g_module = nullptr;
LONG g_refs = 0;
// Loaded once; released when the DLL is unloaded by FreeLibrary (at process exit the
// system reclaims it, and oleaut32 may already be gone).
ITypeLib* g_library = nullptr;

struct ClassEntry {
  const CLSID* clsid;
  const wchar_t* progid;
  const wchar_t* description;
  bool plain;
  bool safe_for_scripting_category;
};

const ClassEntry kClasses[] = {
    {&CLSID_Probe, L"HostProbe.Probe", L"Host probe control", false, false},
    {&CLSID_PlainProbe, L"HostProbe.PlainProbe", L"Host probe control (plain)", true, true},
};

constexpr wchar_t kSafeForScriptingCategory[] = L"{7DD95801-9882-11CF-9FA9-00AA006C42C4}";

class ClassFactory final : public IClassFactory {
 public:
  explicit ClassFactory(const ClassEntry& entry) : entry_(entry) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return refs_.Add(); }
  STDMETHODIMP_(ULONG) Release() override { return refs_.Drop(this); }

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto control = host::MakeComObject<ProbeControl>(*entry_.clsid, entry_.plain);
    if (!control) return E_OUTOFMEMORY;
    return control->QueryInterface(iid, out);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    lock ? AddModuleRef() : ReleaseModuleRef();
    return S_OK;
  }

 private:
  friend class host::RefCount;
  ~ClassFactory() = default;
  host::RefCount refs_;
  ModuleRef module_;
  const ClassEntry& entry_;
};

std::wstring GuidText(const GUID& guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

std::wstring ModulePath() {
  wchar_t path[MAX_PATH * 4] = {};
  GetModuleFileNameW(g_module, path, MAX_PATH * 4);
  return path;
}

HRESULT SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE,
                                nullptr, &handle, nullptr);
  if (status == ERROR_SUCCESS) {
    status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
  }
  return HRESULT_FROM_WIN32(status);
}

struct RegistryValue {
  std::wstring key;
  const wchar_t* name;
  std::wstring value;
};

std::wstring ClassKey(const ClassEntry& entry) { return L"CLSID\\" + GuidText(*entry.clsid); }

// Every key and value one class registers.
void Layout(const ClassEntry& entry, RegistryValue (&values)[9], size_t& count) {
  const std::wstring clsid_key = ClassKey(entry);
  const std::wstring clsid = GuidText(*entry.clsid);
  size_t n = 0;
  values[n++] = {clsid_key, nullptr, entry.description};
  values[n++] = {clsid_key + L"\\InprocServer32", nullptr, ModulePath()};
  values[n++] = {clsid_key + L"\\InprocServer32", L"ThreadingModel", L"Apartment"};
  values[n++] = {clsid_key + L"\\ProgID", nullptr, entry.progid};
  values[n++] = {clsid_key + L"\\TypeLib", nullptr, GuidText(LIBID_HostProbeLib)};
  values[n++] = {clsid_key + L"\\Control", nullptr, L""};
  values[n++] = {std::wstring(entry.progid), nullptr, entry.description};
  values[n++] = {std::wstring(entry.progid) + L"\\CLSID", nullptr, clsid};
  if (entry.safe_for_scripting_category) {
    values[n++] = {clsid_key + L"\\Implemented Categories\\" + kSafeForScriptingCategory,
                   nullptr, L""};
  }
  count = n;
}

}  // namespace

HMODULE Module() { return g_module; }
void AddModuleRef() { InterlockedIncrement(&g_refs); }
void ReleaseModuleRef() { InterlockedDecrement(&g_refs); }
LONG ModuleRefs() { return g_refs; }

HRESULT TypeInfoOf(REFGUID guid, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (!g_library) {
    const HRESULT hr = LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &g_library);
    if (FAILED(hr)) return hr;
  }
  return g_library->GetTypeInfoOfGuid(guid, info);
}

}  // namespace probe

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    probe::g_module = instance;
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr && probe::g_library) {
    probe::g_library->Release();
    probe::g_library = nullptr;
  }
  return TRUE;
}

STDAPI DllCanUnloadNow() { return probe::ModuleRefs() == 0 ? S_OK : S_FALSE; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (const auto& entry : probe::kClasses) {
    if (*entry.clsid != clsid) continue;
    auto factory = host::MakeComObject<probe::ClassFactory>(entry);
    return factory ? factory->QueryInterface(iid, out) : E_OUTOFMEMORY;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllUnregisterServer() {
  for (const auto& entry : probe::kClasses) {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, probe::ClassKey(entry).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, entry.progid);
  }
  UnRegisterTypeLib(LIBID_HostProbeLib, 1, 0, LOCALE_NEUTRAL, sizeof(void*) == 8 ? SYS_WIN64
                                                                                  : SYS_WIN32);
  return S_OK;
}

STDAPI DllRegisterServer() {
  for (const auto& entry : probe::kClasses) {
    probe::RegistryValue values[9];
    size_t count = 0;
    probe::Layout(entry, values, count);
    for (size_t i = 0; i < count; ++i) {
      const HRESULT hr = probe::SetValue(values[i].key, values[i].name, values[i].value);
      if (FAILED(hr)) {
        DllUnregisterServer();
        return SELFREG_E_CLASS;
      }
    }
  }
  ITypeLib* library = nullptr;
  const std::wstring path = probe::ModulePath();
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
  if (SUCCEEDED(hr)) {
    hr = RegisterTypeLib(library, const_cast<LPOLESTR>(path.c_str()), nullptr);
    library->Release();
  }
  if (FAILED(hr)) {
    DllUnregisterServer();
    return SELFREG_E_TYPELIB;
  }
  return S_OK;
}
