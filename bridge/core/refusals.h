#pragma once
// The bridge's own refusals of a request: the code a page sees in `error.code`, and the
// number, as JScript's e.number, that goes with it.
#include <cstdint>
#include <string_view>

namespace bridge {

enum class Refusal {
  kBadJson,
  kBadRequest,
  kUnknownOp,
  kHelloFirst,
  kVersion,
  kNotAllowed,
  kUnknownObject,
  kUnknownMember,
  kBadArgument,
  kLimit,
  kCreateFailed,  // its number is the HRESULT the host gave
};

struct RefusalCode {
  Refusal refusal;
  std::string_view code;
  std::int32_t number;
};

const RefusalCode& CodeOf(Refusal refusal);

// What every refusal names as its source.
constexpr std::string_view kRefusalSource = "devicebridge";

}  // namespace bridge
