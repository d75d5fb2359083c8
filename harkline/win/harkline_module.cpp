// The Harkline library: its two classes (the control and its property page), its
// registry layout, the safe-for-scripting categories, and Windows Sockets 1.1.
#include <winsock2.h>

#include "categories/component_categories.h"
#include "harkline_ctrl.h"
#include "harkline_prop_page.h"
#include "module.h"

namespace {

constexpr wchar_t kClsid[] = L"{561E476B-6C4F-4FCC-A8CE-A85C7F781620}";
constexpr wchar_t kClsidKey[] = L"CLSID\\{561E476B-6C4F-4FCC-A8CE-A85C7F781620}";
constexpr wchar_t kPageKey[] = L"CLSID\\{B276E01E-8869-4233-B72D-D736589C6D69}";
constexpr wchar_t kLibid[] = L"{A618C1A8-BD2A-4435-B262-7A79ABFC8C83}";
constexpr wchar_t kProgId[] = L"HARKLINE.HarklineCtrl.1";

std::wstring Sub(const wchar_t* key, const wchar_t* sub) { return std::wstring(key) + L"\\" + sub; }

HRESULT RegisterCategories() { return categories::RegisterSafeCategories(CLSID_Harkline); }
HRESULT UnregisterCategories() { return categories::UnregisterSafeCategories(CLSID_Harkline); }

// Windows Sockets 1.1 and nothing else; without it the library does not load.
bool StartSockets() {
  WSADATA data{};
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return false;
  if (data.wVersion != MAKEWORD(1, 1)) {
    WSACleanup();
    return false;
  }
  return true;
}
void StopSockets() {
  WSACleanup();
  win::NotifyWindow::UnregisterWindowClass();
}

ax::ModuleDescription Describe() {
  using E = ax::RegistryEntry;
  ax::ModuleDescription module;
  module.classes = {{&CLSID_Harkline, &harkline::CHarklineCtrl::Create},
                    {&harkline::CLSID_HarklinePropPage, &harkline::CHarklinePropPage::Create}};
  module.registry = {
      E::Owned(kProgId, L"Harkline Control"),
      E::Text(Sub(kProgId, L"CLSID"), L"", kClsid),
      E::Text(Sub(kProgId, L"Insertable"), L"", L""),
      E::Owned(kClsidKey, L"Harkline Control"),
      E::Text(Sub(kClsidKey, L"ProgID"), L"", kProgId),
      E::Text(Sub(kClsidKey, L"InprocServer32"), L"", L"%SHORTMODULE%"),
      E::Text(Sub(kClsidKey, L"InprocServer32"), L"ThreadingModel", L"Apartment"),
      E::Text(Sub(kClsidKey, L"ToolboxBitmap32"), L"", L"%SHORTMODULE%, 1"),
      E::Text(Sub(kClsidKey, L"MiscStatus"), L"", L"0"),
      E::Text(Sub(kClsidKey, L"MiscStatus\\1"), L"", L"131473"),
      E::Text(Sub(kClsidKey, L"Control"), L"", L""),
      E::Text(Sub(kClsidKey, L"TypeLib"), L"", kLibid),
      E::Text(Sub(kClsidKey, L"Version"), L"", L"1.0"),
      E::Text(Sub(kClsidKey, L"Insertable"), L"", L""),
      E::Owned(kPageKey, L"Harkline Property Page"),
      E::Text(Sub(kPageKey, L"InprocServer32"), L"", L"%SHORTMODULE%"),
  };
  module.registerExtras = &RegisterCategories;
  module.unregisterExtras = &UnregisterCategories;
  module.processStartup = &StartSockets;
  module.processShutdown = &StopSockets;
  return module;
}

}  // namespace

const ax::ModuleDescription& ax::ThisModule() {
  static const ModuleDescription module = Describe();
  return module;
}
