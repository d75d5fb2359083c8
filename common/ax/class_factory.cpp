#include "class_factory.h"

#include "errors.h"

namespace ax {

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  return Guard([&] { return CreateOnThisThread(iid, object); });
}

HRESULT ClassFactory::CreateOnThisThread(REFIID iid, void** object) {
  // The library's start-up routine runs once in each thread, before its first object.
  static thread_local bool threadStarted = false;
  const auto& module = ThisModule();
  if (!threadStarted && module.threadStartup) module.threadStartup();
  threadStarted = true;
  return create_(iid, object);
}

HRESULT ClassFactory::LockServer(BOOL lock) {
  // An unlock without a lock is ignored: it must never let the count reach zero while
  // objects are alive.
  if (lock) {
    ++locks_;
    LockModule();
  } else if (locks_ > 0) {
    --locks_;
    UnlockModule();
  }
  return S_OK;
}

}  // namespace ax
