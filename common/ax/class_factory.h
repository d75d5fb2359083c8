#pragma once
#include <windows.h>

#include "module.h"
#include "object.h"

namespace ax {

// The class object DllGetClassObject hands out for one class of the module.
class ClassFactory final : public Object<ClassFactory, Implements<IClassFactory, IID_IClassFactory>> {
 public:
  explicit ClassFactory(CreateFunction create) : create_(create) {}
  static HRESULT Create(CreateFunction create, REFIID iid, void** object) {
    return CreateAndQuery<ClassFactory>(iid, object, create);
  }

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  HRESULT CreateOnThisThread(REFIID iid, void** object);
  ModuleLock lock_;
  CreateFunction create_;
  LONG locks_ = 0;  // LockServer(TRUE) calls on this factory not yet undone
};

}  // namespace ax
