#pragma once
#include <windows.h>

#include "module.h"
#include "object.h"

namespace ax {

// The class object DllGetClassObject hands out for one class of the module.
class ClassFactory final : public IClassFactory, public RefCounted {
 public:
  explicit ClassFactory(CreateFunction create) : create_(create) {}
  static HRESULT Create(CreateFunction create, REFIID iid, void** object) {
    return CreateAndQuery<ClassFactory>(iid, object, create);
  }

  AX_IUNKNOWN_METHODS
  HRESULT QueryInterfaceImpl(REFIID iid, void** object);
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  HRESULT CreateOnThisThread(REFIID iid, void** object);
  CreateFunction create_;
  LONG locks_ = 0;  // LockServer(TRUE) calls on this factory not yet undone
};

}  // namespace ax
