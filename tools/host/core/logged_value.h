#pragma once
// A value as the log shows it: what a VARIANT held, taken apart by the Windows side so
// that the rules for writing it down stay portable and testable.
#include <cstdint>
#include <string>

namespace host {

enum class ValueKind {
  Empty,
  Null,
  I1,
  I2,
  I4,
  I8,
  Int,
  UI1,
  UI2,
  UI4,
  UI8,
  UInt,
  Bool,   // `integer` holds the VARIANT_BOOL as stored (-1 true, 0 false, anything else)
  Text,   // `text`; a null BSTR arrives as empty text
  Cy,     // `integer` is the currency value scaled by 10 000
  R4,     // `real`
  R8,     // `real`
  Error,  // `integer` holds the SCODE
  Other,  // `variantType` names what it was
};

struct LoggedValue {
  ValueKind kind = ValueKind::Empty;
  int64_t integer = 0;
  uint64_t unsignedInteger = 0;
  double real = 0.0;
  std::u16string text;
  unsigned variantType = 0;
  bool byRef = false;  // the VARIANT pointed at its value (VT_BYREF)
};

// "i4:3", "bool:-1", "bstr:\"a\\\"b\"", "cy:12.3400", "r8:1.5", "other:9"; a by-reference
// value gets the prefix "ref:".
std::string FormatValue(const LoggedValue& value);

// Currency scaled by 10 000 as "<integer part>.<4 digits>", e.g. -15000 -> "-1.5000".
std::string FormatCurrency(int64_t scaled);

// The shortest decimal text that reads back as the same double ("1.5", "0.1", "1e+300").
std::string FormatReal(double value, int maxDigits = 17);

// "0x" and eight upper-case hexadecimal digits.
std::string FormatHresult(uint32_t hr);

}  // namespace host
