#pragma once
// The DLL's module: its instance handle, the lock count that DllCanUnloadNow reads,
// and the description each control library provides (its classes and registry layout).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "registry.h"

namespace ax {

// Creates a new object of one class and asks it for `iid`.
using CreateFunction = HRESULT (*)(REFIID iid, void** object);

struct ClassEntry {
  const CLSID* clsid;
  CreateFunction create;
};

struct ModuleDescription {
  std::vector<ClassEntry> classes;
  // Everything DllRegisterServer writes besides the type library; DllUnregisterServer
  // removes the same keys.
  std::vector<RegistryEntry> registry;
  // Run before the class's registry entries are written and before they are removed
  // (component categories); a failure ends the operation with SELFREG_E_CLASS.
  std::function<HRESULT()> registerExtras;
  std::function<HRESULT()> unregisterExtras;
  // Runs once in each thread before the first object of that thread is created.
  void (*threadStartup)() = nullptr;
  // Run when the library is loaded and unloaded; a false start-up refuses the load.
  bool (*processStartup)() = nullptr;
  void (*processShutdown)() = nullptr;
};

// Each control library defines this.
const ModuleDescription& ThisModule();

HINSTANCE ModuleInstance();
// Full path of this DLL.
std::wstring ModulePath();

// Objects and server locks keep the DLL loaded.
void LockModule();
void UnlockModule();
LONG ModuleLockCount();

// One lock on the module for as long as it lives: every object of the module holds one,
// so DllCanUnloadNow answers S_FALSE while any object exists.
class ModuleLock {
 public:
  ModuleLock() { LockModule(); }
  ~ModuleLock() { UnlockModule(); }
  ModuleLock(const ModuleLock&) = delete;
  ModuleLock& operator=(const ModuleLock&) = delete;
};

}  // namespace ax
