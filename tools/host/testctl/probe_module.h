#pragma once
// The probe DLL's module state: its handle, the count of live objects and locks that
// DllCanUnloadNow answers from, and the type library embedded in it.
#include <windows.h>
#include <oaidl.h>

namespace probe {

HMODULE Module();
void AddModuleRef();
void ReleaseModuleRef();
LONG ModuleRefs();

// A type info of the embedded type library (loaded once, from the DLL's own file).
HRESULT TypeInfoOf(REFGUID guid, ITypeInfo** info);

// Keeps the module loaded while an object of it exists.
class ModuleRef {
 public:
  ModuleRef() { AddModuleRef(); }
  ModuleRef(const ModuleRef&) = delete;
  ModuleRef& operator=(const ModuleRef&) = delete;
  ~ModuleRef() { ReleaseModuleRef(); }
};

}  // namespace probe
