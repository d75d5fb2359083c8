#pragma once
// IObjectSafety of the serial controls: the answers of safety_options.h as HRESULTs.
#include <objsafe.h>

#include "safety/safety_options.h"

namespace safety {

class ObjectSafetyImpl : public IObjectSafety {
 public:
  STDMETHODIMP GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) override {
    // A container may pass a null riid: it arrives as a reference to address 0.
    uint32_t supportedOptions = 0;
    uint32_t enabledOptions = enabled ? *enabled : 0;  // written back unchanged if not set
    const Outcome outcome = GetOptions(AsId(&riid), &supportedOptions, &enabledOptions);
    if (supported) *supported = supportedOptions;
    if (enabled) *enabled = enabledOptions;
    return ToHresult(outcome);
  }
  STDMETHODIMP SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) override {
    return ToHresult(SetOptions(AsId(&riid), mask, enabled));
  }

 private:
  static const InterfaceId* AsId(const IID* iid) { return reinterpret_cast<const InterfaceId*>(iid); }
  static HRESULT ToHresult(Outcome outcome) {
    switch (outcome) {
      case Outcome::kOk: return S_OK;
      case Outcome::kNoInterface: return E_NOINTERFACE;
      case Outcome::kFail: return E_FAIL;
    }
    return E_FAIL;
  }
};

}  // namespace safety
