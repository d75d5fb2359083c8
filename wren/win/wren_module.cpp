// The Wren library: its one class, its registry layout and its start-up routine.
#include "module.h"
#include "safety/safety_options.h"
#include "wren_control.h"

namespace {

constexpr wchar_t kClsidKey[] = L"CLSID\\{54A61884-0949-41BE-8FB9-DB55BCCE486C}";
constexpr wchar_t kClsid[] = L"{54A61884-0949-41BE-8FB9-DB55BCCE486C}";
constexpr wchar_t kLibid[] = L"{81AF0E19-14BD-4DD4-A6B8-F96955217157}";
constexpr wchar_t kProgId[] = L"PWren.Wren";
constexpr wchar_t kMiscStatus[] = L"131473";

std::wstring Sub(const wchar_t* key, const wchar_t* sub) { return std::wstring(key) + L"\\" + sub; }

ax::ModuleDescription Describe() {
  using E = ax::RegistryEntry;
  ax::ModuleDescription module;
  module.classes = {{&CLSID_Wren, &wren::WrenControl::Create}};
  module.registry = {
      E::Owned(kClsidKey, L"Wren"),
      E::Text(Sub(kClsidKey, L"InprocServer32"), L"", L"%MODULE%"),
      E::Text(Sub(kClsidKey, L"InprocServer32"), L"ThreadingModel", L"Apartment"),
      E::Text(Sub(kClsidKey, L"ProgID"), L"", kProgId),
      E::Text(Sub(kClsidKey, L"VersionIndependentProgID"), L"", kProgId),
      E::Text(Sub(kClsidKey, L"TypeLib"), L"", kLibid),
      E::Text(Sub(kClsidKey, L"Version"), L"", L"8.0"),
      E::Key(Sub(kClsidKey, L"Control")),
      E::Text(Sub(kClsidKey, L"MiscStatus"), L"", L"0"),
      E::Text(Sub(kClsidKey, L"MiscStatus\\1"), L"", kMiscStatus),
      E::Owned(kProgId, L"Wren"),
      E::Text(Sub(kProgId, L"CLSID"), L"", kClsid),
  };
  // Safe for scripting and for initialisation: the library's start-up in each thread.
  module.threadStartup = &safety::MarkThreadSafe;
  return module;
}

}  // namespace

const ax::ModuleDescription& ax::ThisModule() {
  static const ModuleDescription module = Describe();
  return module;
}
