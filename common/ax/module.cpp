#include "module.h"

#include <olectl.h>

#include "class_factory.h"
#include "control_core.h"
#include "errors.h"
#include "type_library.h"

namespace ax {
namespace {

HINSTANCE g_instance = nullptr;
LONG g_locks = 0;
bool g_started = false;  // the library's start-up ran and succeeded

}  // namespace

HINSTANCE ModuleInstance() { return g_instance; }

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(g_instance, path.data(), DWORD(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void LockModule() { InterlockedIncrement(&g_locks); }
void UnlockModule() { InterlockedDecrement(&g_locks); }
LONG ModuleLockCount() { return g_locks; }

}  // namespace ax

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    ax::g_instance = instance;
    DisableThreadLibraryCalls(instance);
    const auto& module = ax::ThisModule();
    if (module.processStartup && !module.processStartup()) return FALSE;
    ax::g_started = true;
  } else if (reason == DLL_PROCESS_DETACH && ax::g_started) {
    ax::g_started = false;
    // At process exit (reserved != null) other DLLs may already be gone: leave the
    // system to clean up. On an unload the library gives back what it took.
    if (!reserved) {
      ax::UnregisterControlWindowClass();
      const auto& module = ax::ThisModule();
      if (module.processShutdown) module.processShutdown();
    }
  }
  return TRUE;
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return ax::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const auto& entry : ax::ThisModule().classes) {
    if (IsEqualCLSID(clsid, *entry.clsid)) return ax::ClassFactory::Create(entry.create, iid, object);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

namespace {

// Type library first, then the class; the first failing step ends the operation and
// what was done stays done.
HRESULT RegisterServer() {
  const auto& module = ax::ThisModule();
  if (FAILED(ax::RegisterTypeLibrary())) return SELFREG_E_TYPELIB;
  if (module.registerExtras && FAILED(module.registerExtras())) return SELFREG_E_CLASS;
  if (FAILED(ax::WriteRegistry(module.registry, ax::ModulePath()))) return SELFREG_E_CLASS;
  return S_OK;
}

HRESULT UnregisterServer() {
  const auto& module = ax::ThisModule();
  if (FAILED(ax::UnregisterTypeLibrary())) return SELFREG_E_TYPELIB;
  if (module.unregisterExtras && FAILED(module.unregisterExtras())) return SELFREG_E_CLASS;
  return ax::RemoveRegistry(module.registry);
}

}  // namespace

extern "C" HRESULT WINAPI DllRegisterServer() {
  return ax::Guard([] { return RegisterServer(); });
}

extern "C" HRESULT WINAPI DllUnregisterServer() {
  return ax::Guard([] { return UnregisterServer(); });
}
