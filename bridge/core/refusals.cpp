#include "refusals.h"

#include <iterator>

namespace bridge {
namespace {

// HRESULTs as signed 32-bit numbers, as a script reads them.
constexpr std::int32_t kInvalidArg = -2147024809;    // E_INVALIDARG 0x80070057
constexpr std::int32_t kNotImpl = -2147467263;       // E_NOTIMPL 0x80004001
constexpr std::int32_t kUnexpected = -2147418113;    // E_UNEXPECTED 0x8000FFFF
constexpr std::int32_t kAccessDenied = -2147024891;  // E_ACCESSDENIED 0x80070005
constexpr std::int32_t kUnknownName = -2147352570;   // DISP_E_UNKNOWNNAME 0x80020006
constexpr std::int32_t kTypeMismatch = -2147352571;  // DISP_E_TYPEMISMATCH 0x80020005
constexpr std::int32_t kOutOfMemory = -2147024882;   // E_OUTOFMEMORY 0x8007000E
constexpr std::int32_t kFail = -2147467259;          // E_FAIL 0x80004005

constexpr RefusalCode kCodes[] = {
    {Refusal::kBadJson, "bad-json", kInvalidArg},
    {Refusal::kBadRequest, "bad-request", kInvalidArg},
    {Refusal::kUnknownOp, "unknown-op", kNotImpl},
    {Refusal::kHelloFirst, "hello-first", kUnexpected},
    {Refusal::kVersion, "version", kUnexpected},
    {Refusal::kNotAllowed, "not-allowed", kAccessDenied},
    {Refusal::kUnknownObject, "unknown-object", kInvalidArg},
    {Refusal::kUnknownMember, "unknown-member", kUnknownName},
    {Refusal::kBadArgument, "bad-argument", kTypeMismatch},
    {Refusal::kLimit, "limit", kOutOfMemory},
    {Refusal::kCreateFailed, "create-failed", kFail},
};

}  // namespace

const RefusalCode& CodeOf(Refusal refusal) {
  for (const RefusalCode& code : kCodes)
    if (code.refusal == refusal) return code;
  return kCodes[std::size(kCodes) - 1];
}

}  // namespace bridge
