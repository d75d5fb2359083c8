#include "text_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "text/runtime_error.h"

namespace plover {
namespace {

struct ValueCase {
  std::u16string text;
  double value;
};

TEST(TextValue, ReadsTheNumbersScriptsWrite) {
  const ValueCase cases[] = {
      {u"", 0},
      {u"abc", 0},
      {u"12", 12},
      {u"12abc", 12},
      {u"  1 2\t3\n", 123},     // blanks, tabs and line feeds anywhere are ignored
      {u"-7", -7},
      {u"+7", 7},
      {u"12.5", 12.5},
      {u".5", 0.5},
      {u"5.", 5},
      {u"1.5E3", 1500},
      {u"1.5e+3x", 1500},
      {u"25e-1", 2.5},
      {u"12E", 12},             // an exponent without digits is not read
      {u"1,5", 1},              // only the period is a decimal separator
      {u"1.2.3", 1.2},
      {u"-", 0},
      {u".", 0},
      {u"\r5", 0},              // a carriage return is not ignored: reading stops
      {u"&HFF", 255},
      {u"&hff", 255},
      {u"&H7FFF", 32767},
      {u"&H8000", -32768},
      {u"&HFFFF", -1},
      {u"&H10000", 65536},
      {u"&H7FFFFFFF", 2147483647},
      {u"&HFFFFFFFF", -1},
      {u"&H0000FFFF", -1},      // the value decides, not the number of digits
      {u"&H1FFFFFFFF", -1},     // only the low 32 bits of longer texts count
      {u"&H", 0},
      {u"&HG1", 0},
      {u"&H1G", 1},
      {u"& H F F", 255},
      {u"&O17", 15},
      {u"&o177777", -1},
      {u"&O8", 0},
      {u"&", 0},
      {u"&X12", 0},
      {u"\uFF11", 0},           // a full-width digit is not a digit
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(TextValue(c.text), c.value);
  }
}

TEST(TextValue, KeepsPrecisionAndRangeOfDoubles) {
  EXPECT_EQ(TextValue(u"2147483647"), 2147483647.0);
  EXPECT_EQ(TextValue(u"-2147483648.5"), -2147483648.5);
  EXPECT_EQ(TextValue(u"0.1"), 0.1);
  EXPECT_TRUE(std::isinf(TextValue(u"1e400")));
  EXPECT_TRUE(std::isinf(TextValue(u"-1e400")) && TextValue(u"-1e400") < 0);
  EXPECT_EQ(TextValue(u"1e-400"), 0.0);
  EXPECT_EQ(TextValue(u"0.0000000000000000001e-400"), 0.0);
  EXPECT_TRUE(std::isinf(TextValue(u"1" + std::u16string(400, u'0'))));
  EXPECT_TRUE(std::isinf(TextValue(u"1e99999999999999999999999")));
}

TEST(TextValue, SurvivesHostileTexts) {
  EXPECT_TRUE(std::isinf(TextValue(std::u16string(100000, u'9'))));
  EXPECT_EQ(TextValue(u"&H" + std::u16string(100000, u'F')), -1);
  EXPECT_EQ(TextValue(std::u16string(100000, u' ') + u"42"), 42);
  EXPECT_EQ(TextValue(u"%s%n"), 0);
  EXPECT_EQ(TextValue(std::u16string(u"\xD800" u"5")), 0);
  EXPECT_EQ(TextValue(std::u16string(1, u'\0') + u"5"), 0);
}

struct RoundCase {
  double in;
  int64_t out;  // expected result; kFails for an overflow
};
constexpr int64_t kFails = INT64_MIN;

template <class F>
void CheckRounding(F convert, const std::vector<RoundCase>& cases) {
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.in);
    if (c.out == kFails) {
      try {
        convert(c.in);
        ADD_FAILURE() << "no overflow";
      } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::kOverflow.number);
        EXPECT_STREQ(e.description(), "Overflow");
      }
    } else {
      EXPECT_EQ(static_cast<int64_t>(convert(c.in)), c.out);
    }
  }
}

TEST(Rounding, NearestWithTiesToEvenAndOverflowAtEveryBoundary) {
  const double inf = INFINITY;
  const double nan = NAN;
  CheckRounding(ToByte, {{0, 0}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {0.49, 0}, {0.51, 1},
                         {255, 255}, {255.4, 255}, {255.5, kFails}, {256, kFails},
                         {-0.51, kFails}, {-1, kFails}, {inf, kFails}, {nan, kFails}});
  CheckRounding(ToInt16, {{32767, 32767}, {32767.5, kFails}, {-32768, -32768},
                          {-32768.5, -32768}, {-32768.51, kFails}, {32768, kFails},
                          {-1.5, -2}, {-2.5, -2}});
  CheckRounding(ToInt32, {{2147483647, 2147483647}, {2147483647.4, 2147483647},
                          {2147483647.5, kFails}, {2147483648.0, kFails},
                          {-2147483648.0, -2147483648LL}, {-2147483648.5, -2147483648LL},
                          {-2147483649.0, kFails}, {1e300, kFails}, {-inf, kFails},
                          {nan, kFails}, {0.5, 0}, {1.5, 2}});
}

TEST(Hex16, TwosComplementWithoutLeadingZeros) {
  const std::pair<int16_t, const char*> cases[] = {
      {0, "0"}, {15, "F"}, {255, "FF"}, {256, "100"}, {4095, "FFF"},
      {-1, "FFFF"}, {-32768, "8000"}, {32767, "7FFF"}, {-12081, "D0CF"}};
  for (const auto& [value, hex] : cases) EXPECT_EQ(Hex16(value), hex) << value;
}

}  // namespace
}  // namespace plover
