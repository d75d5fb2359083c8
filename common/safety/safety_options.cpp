#include "safety/safety_options.h"

#include <cstdio>
#include <cstring>

namespace safety {
namespace {

thread_local bool t_safeForScripting = false;
thread_local bool t_safeForInitializing = false;

enum class Flag { kScripting, kInitializing };

struct KnownInterface {
  const char* name;
  const char* id;
  uint32_t option;
  Flag flag;
};

// The interfaces a container asks about, the option each is governed by and its flag.
constexpr KnownInterface kKnown[] = {
    {"IDispatch", "{00020400-0000-0000-C000-000000000046}", kForUntrustedCaller, Flag::kScripting},
    {"IPersistStorage", "{0000010A-0000-0000-C000-000000000046}", kForUntrustedData, Flag::kInitializing},
    {"IPersistStream", "{00000109-0000-0000-C000-000000000046}", kForUntrustedData, Flag::kInitializing},
    {"IPersistPropertyBag", "{37D84F60-42CB-11CE-8135-00AA004BB851}", kForUntrustedData, Flag::kInitializing},
};

bool FlagValue(Flag flag) {
  return flag == Flag::kScripting ? t_safeForScripting : t_safeForInitializing;
}

const KnownInterface* Find(const InterfaceId& id) {
  for (const auto& known : kKnown) {
    if (ParseGuid(known.id) == id) return &known;
  }
  return nullptr;
}

}  // namespace

bool SafeForScripting() { return t_safeForScripting; }
bool SafeForInitializing() { return t_safeForInitializing; }

void MarkThreadSafe() {
  t_safeForScripting = true;
  t_safeForInitializing = true;
}

Outcome GetOptions(const InterfaceId* riid, uint32_t* supported, uint32_t* enabled) {
  if (supported) *supported = kSupportedOptions;
  if (!riid) return Outcome::kOk;
  const KnownInterface* known = Find(*riid);
  if (!known) return Outcome::kNoInterface;
  if (enabled) *enabled = FlagValue(known->flag) ? known->option : 0;
  return Outcome::kOk;
}

Outcome SetOptions(const InterfaceId* riid, uint32_t optionsSetMask, uint32_t enabledOptions) {
  if (!riid) return Outcome::kOk;
  const KnownInterface* known = Find(*riid);
  if (!known) return Outcome::kNoInterface;
  const uint32_t requested = optionsSetMask & enabledOptions;
  return requested == known->option && FlagValue(known->flag) ? Outcome::kOk : Outcome::kFail;
}

InterfaceId ParseGuid(const char* braced) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: Data1..Data3 little-endian, Data4 as bytes.
  unsigned d1 = 0, d2 = 0, d3 = 0, b[8] = {};
  InterfaceId id{};
  if (std::sscanf(braced, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &d1, &d2, &d3, &b[0], &b[1],
                  &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]) != 11) {
    return id;
  }
  const uint8_t head[8] = {uint8_t(d1), uint8_t(d1 >> 8), uint8_t(d1 >> 16), uint8_t(d1 >> 24),
                           uint8_t(d2), uint8_t(d2 >> 8), uint8_t(d3), uint8_t(d3 >> 8)};
  std::memcpy(id.data(), head, 8);
  for (int i = 0; i < 8; ++i) id[8 + i] = uint8_t(b[i]);
  return id;
}

}  // namespace safety
