#include "logged_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text_codec.h"

namespace host {
namespace {

struct IntegerPrefix {
  ValueKind kind;
  const char* prefix;
  bool isUnsigned;
};

constexpr IntegerPrefix kIntegerPrefixes[] = {
    {ValueKind::I1, "i1", false},   {ValueKind::I2, "i2", false},
    {ValueKind::I4, "i4", false},   {ValueKind::I8, "i8", false},
    {ValueKind::Int, "int", false}, {ValueKind::UI1, "ui1", true},
    {ValueKind::UI2, "ui2", true},  {ValueKind::UI4, "ui4", true},
    {ValueKind::UI8, "ui8", true},  {ValueKind::UInt, "uint", true},
    {ValueKind::Bool, "bool", false},
};

std::string FormatBody(const LoggedValue& value) {
  for (const auto& entry : kIntegerPrefixes) {
    if (entry.kind != value.kind) continue;
    return std::string(entry.prefix) + ":" +
           (entry.isUnsigned ? std::to_string(value.unsignedInteger)
                             : std::to_string(value.integer));
  }
  switch (value.kind) {
    case ValueKind::Empty:
      return "empty";
    case ValueKind::Null:
      return "null";
    case ValueKind::Text:
      return "bstr:\"" + EscapeText(value.text) + "\"";
    case ValueKind::Cy:
      return "cy:" + FormatCurrency(value.integer);
    case ValueKind::R4:
      return "r4:" + FormatReal(value.real, 9);
    case ValueKind::R8:
      return "r8:" + FormatReal(value.real);
    case ValueKind::Error:
      return "error:" + FormatHresult(static_cast<uint32_t>(value.integer));
    default:
      return "other:" + std::to_string(value.variantType);
  }
}

}  // namespace

std::string FormatValue(const LoggedValue& value) {
  return (value.byRef ? "ref:" : "") + FormatBody(value);
}

std::string FormatCurrency(int64_t scaled) {
  // Work on the magnitude as unsigned so that the most negative value does not overflow.
  const bool negative = scaled < 0;
  const uint64_t magnitude =
      negative ? uint64_t{0} - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, "%04u", static_cast<unsigned>(magnitude % 10000));
  return (negative ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction;
}

std::string FormatReal(double value, int maxDigits) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[40];
  for (int digits = 1; digits <= maxDigits; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    const double back = std::strtod(buffer, nullptr);
    // For single precision the text only has to read back as the same float.
    if (maxDigits < 17 ? static_cast<float>(back) == static_cast<float>(value)
                       : back == value) {
      break;
    }
  }
  return buffer;
}

std::string FormatHresult(uint32_t hr) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
  return buffer;
}

}  // namespace host
