#pragma once
// The answers a serial control gives to a container's scripting-safety questions.
// Two flags per thread say whether the controls of this library are safe for untrusted
// callers (scripting) and for untrusted data (initialisation); four interfaces are known,
// each governed by one option. Nothing here depends on Windows: the COM shell passes the
// 16 bytes of the interface ID and maps the outcome to an HRESULT.
#include <array>
#include <cstdint>

namespace safety {

inline constexpr uint32_t kForUntrustedCaller = 1;  // INTERFACESAFE_FOR_UNTRUSTED_CALLER
inline constexpr uint32_t kForUntrustedData = 2;    // INTERFACESAFE_FOR_UNTRUSTED_DATA
inline constexpr uint32_t kSupportedOptions = kForUntrustedCaller | kForUntrustedData;

using InterfaceId = std::array<uint8_t, 16>;  // a GUID in its memory layout

enum class Outcome { kOk, kNoInterface, kFail };

// The thread's flags. They start false in every thread.
bool SafeForScripting();
bool SafeForInitializing();
// Sets both flags of the calling thread to true; nothing ever clears them.
void MarkThreadSafe();

// GetInterfaceSafetyOptions: always stores the supported options; stores the enabled
// options only for an interface of the table. A null riid answers kOk at once.
Outcome GetOptions(const InterfaceId* riid, uint32_t* supported, uint32_t* enabled);

// SetInterfaceSafetyOptions: grants a request only when the masked options are exactly
// the one option of the interface and its flag is set; stores nothing.
Outcome SetOptions(const InterfaceId* riid, uint32_t optionsSetMask, uint32_t enabledOptions);

// Reads a braced GUID text into its 16 bytes (all zero when the text is not one).
InterfaceId ParseGuid(const char* braced);

}  // namespace safety
