// The Plover library: its one class and its registry layout. The scripting-safety flags
// are set by each control as it is made (plover_activex.cpp), not by the library.
#include <string>

#include "module.h"
#include "plover_activex.h"
#include "plover_resources.h"

namespace {

constexpr wchar_t kClsid[] = L"{B56F7942-B054-416C-9BF8-C7339EB593D1}";
constexpr wchar_t kClsidKey[] = L"CLSID\\{B56F7942-B054-416C-9BF8-C7339EB593D1}";
constexpr wchar_t kLibid[] = L"{27627409-8E27-4F4D-82A2-024762FAF2F1}";
constexpr wchar_t kProgId[] = L"PloverOCX.Plover";
constexpr wchar_t kClassName[] = L"Plover";
// OLEMISC_ACTIVATEWHENVISIBLE | SETCLIENTSITEFIRST | INSIDEOUT | CANTLINKINSIDE |
// RECOMPOSEONRESIZE, as the control answers GetMiscStatus.
constexpr wchar_t kMiscStatus[] = L"131473";

std::wstring Sub(const wchar_t* key, const wchar_t* sub) { return std::wstring(key) + L"\\" + sub; }

ax::ModuleDescription Describe() {
  using E = ax::RegistryEntry;
  ax::ModuleDescription module;
  module.classes = {{&CLSID_Plover, &plover::PloverActiveX::Create}};
  module.registry = {
      E::Owned(kClsidKey, kClassName),
      E::Text(Sub(kClsidKey, L"InprocServer32"), L"", L"%MODULE%"),
      E::Text(Sub(kClsidKey, L"InprocServer32"), L"ThreadingModel", L"Apartment"),
      E::Text(Sub(kClsidKey, L"ProgID"), L"", kProgId),
      E::Text(Sub(kClsidKey, L"VersionIndependentProgID"), L"", kProgId),
      E::Text(Sub(kClsidKey, L"TypeLib"), L"", kLibid),
      E::Text(Sub(kClsidKey, L"Version"), L"", L"1.0"),
      E::Key(Sub(kClsidKey, L"Control")),
      E::Text(Sub(kClsidKey, L"MiscStatus"), L"", L"0"),
      E::Text(Sub(kClsidKey, L"MiscStatus\\1"), L"", kMiscStatus),
      // The toolbox picture: this DLL's bitmap resource.
      E::Text(Sub(kClsidKey, L"ToolboxBitmap32"), L"", L"%MODULE%, " + std::to_wstring(IDB_PLOVER_TOOLBOX)),
      E::Owned(kProgId, kClassName),
      E::Text(Sub(kProgId, L"CLSID"), L"", kClsid),
  };
  return module;
}

}  // namespace

const ax::ModuleDescription& ax::ThisModule() {
  static const ModuleDescription module = Describe();
  return module;
}
