#include "logged_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace host {
namespace {

LoggedValue Signed(ValueKind kind, int64_t value) {
  LoggedValue v;
  v.kind = kind;
  v.integer = value;
  return v;
}

LoggedValue Unsigned(ValueKind kind, uint64_t value) {
  LoggedValue v;
  v.kind = kind;
  v.unsignedInteger = value;
  return v;
}

LoggedValue Real(ValueKind kind, double value) {
  LoggedValue v;
  v.kind = kind;
  v.real = value;
  return v;
}

TEST(FormatValue, WritesEachKindWithItsPrefix) {
  LoggedValue text;
  text.kind = ValueKind::Text;
  text.text = u"a\"b\u00E9";
  LoggedValue other;
  other.kind = ValueKind::Other;
  other.variantType = 9;
  LoggedValue by_ref = Signed(ValueKind::I2, 4);
  by_ref.byRef = true;

  const std::pair<LoggedValue, std::string> cases[] = {
      {LoggedValue{}, "empty"},
      {Signed(ValueKind::Null, 0), "null"},
      {Signed(ValueKind::I2, -3), "i2:-3"},
      {Signed(ValueKind::I4, 2147483647), "i4:2147483647"},
      {Unsigned(ValueKind::UI1, 255), "ui1:255"},
      {Unsigned(ValueKind::UI8, 18446744073709551615ull), "ui8:18446744073709551615"},
      {Signed(ValueKind::Bool, -1), "bool:-1"},
      {Signed(ValueKind::Bool, 0), "bool:0"},
      {text, "bstr:\"a\\\"b\\u00E9\""},
      {Signed(ValueKind::Cy, 1234567), "cy:123.4567"},
      {Real(ValueKind::R8, 1.5), "r8:1.5"},
      {Signed(ValueKind::Error, static_cast<int64_t>(0x80020004u)), "error:0x80020004"},
      {other, "other:9"},
      {by_ref, "ref:i2:4"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(FormatValue(value), expected);
}

TEST(FormatCurrency, KeepsFourPlacesAndTheSign) {
  const std::pair<int64_t, std::string> cases[] = {
      {0, "0.0000"},
      {1230000, "123.0000"},
      {-15000, "-1.5000"},
      {-5, "-0.0005"},
      {std::numeric_limits<int64_t>::min(), "-922337203685477.5808"},
      {std::numeric_limits<int64_t>::max(), "922337203685477.5807"},
  };
  for (const auto& [scaled, expected] : cases) EXPECT_EQ(FormatCurrency(scaled), expected);
}

TEST(FormatReal, IsTheShortestTextThatReadsBack) {
  const std::pair<double, std::string> cases[] = {
      {1.5, "1.5"},
      {0.1, "0.1"},
      {-2.0, "-2"},
      {1e300, "1e+300"},
      {1.0 / 3.0, "0.3333333333333333"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {std::nan(""), "nan"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(FormatReal(value), expected);
  EXPECT_EQ(FormatValue(Real(ValueKind::R4, 0.1f)), "r4:0.1");
}

TEST(FormatHresult, IsEightUpperCaseDigits) {
  EXPECT_EQ(FormatHresult(0), "0x00000000");
  EXPECT_EQ(FormatHresult(0x80020009u), "0x80020009");
  EXPECT_EQ(FormatHresult(0x800a01adu), "0x800A01AD");
}

}  // namespace
}  // namespace host
