#include "text_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "text/runtime_error.h"
#include "text/hex.h"

namespace plover {
namespace {

bool IsIgnored(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexDigitValue(char16_t c) { return text::HexDigitValue(c); }

int OctalDigitValue(char16_t c) { return c >= u'0' && c <= u'7' ? c - u'0' : -1; }

// Digits after &H or &O. A value that fits 16 bits is a signed 16-bit number, a
// larger one a signed 32-bit number.
double ReadRadix(const std::u16string& s, size_t pos, int (*digit)(char16_t), int shift) {
  uint64_t value = 0;
  for (; pos < s.size(); ++pos) {
    int d = digit(s[pos]);
    if (d < 0) break;
    value = ((value << shift) | static_cast<uint64_t>(d)) & 0xFFFFFFFFu;
  }
  if (value <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(value));
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// A decimal number with optional sign, fraction and exponent, read up to the first
// character that does not fit.
double ReadDecimal(const std::u16string& s) {
  size_t pos = 0;
  bool negative = false;
  if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-')) negative = s[pos++] == u'-';

  std::string mantissa;  // ASCII digits with at most one period, for from_chars
  size_t digits = 0;
  int leadingIntegerDigits = 0;  // significant digits before the period
  bool seenNonZero = false;
  for (; pos < s.size() && IsDigit(s[pos]); ++pos, ++digits) {
    mantissa.push_back(static_cast<char>(s[pos]));
    if (s[pos] != u'0') seenNonZero = true;
    if (seenNonZero) ++leadingIntegerDigits;
  }
  int leadingFractionZeros = 0;
  if (pos < s.size() && s[pos] == u'.') {
    mantissa.push_back('.');
    ++pos;
    for (; pos < s.size() && IsDigit(s[pos]); ++pos, ++digits) {
      mantissa.push_back(static_cast<char>(s[pos]));
      if (s[pos] != u'0') seenNonZero = true;
      if (!seenNonZero) ++leadingFractionZeros;
    }
  }
  if (digits == 0) return 0.0;
  if (!seenNonZero) return negative ? -0.0 : 0.0;

  std::string exponent;
  if (pos < s.size() && (s[pos] == u'E' || s[pos] == u'e')) {
    size_t p = pos + 1;
    std::string e = "e";
    if (p < s.size() && (s[p] == u'+' || s[p] == u'-')) {
      if (s[p] == u'-') e.push_back('-');
      ++p;
    }
    size_t first = p;
    for (; p < s.size() && IsDigit(s[p]); ++p) e.push_back(static_cast<char>(s[p]));
    if (p > first) exponent = e;
  }

  if (mantissa.back() == '.') mantissa.pop_back();  // "5." and "5.e3" read as 5 and 5e3
  if (mantissa.front() == '.') mantissa.insert(mantissa.begin(), '0');
  std::string number = mantissa + exponent;
  double value = 0.0;
  auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Out of the double's range: decide by the decimal magnitude whether the number
    // is huge (an infinity, refused later as an overflow) or vanishingly small (0).
    long long exp10 = 0;
    if (!exponent.empty()) {
      bool negExp = exponent.size() > 1 && exponent[1] == '-';
      for (char c : exponent)
        if (c >= '0' && c <= '9') exp10 = std::min<long long>(exp10 * 10 + (c - '0'), 1LL << 40);
      if (negExp) exp10 = -exp10;
    }
    long long magnitude = exp10 + (leadingIntegerDigits > 0 ? leadingIntegerDigits
                                                             : -leadingFractionZeros);
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

// Nearest integer, ties to even, without relying on the thread's rounding mode
// (a host process may have changed it).
double RoundHalfEven(double x) {
  double floor = std::floor(x);
  double diff = x - floor;
  if (diff > 0.5) return floor + 1.0;
  if (diff < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

template <class T>
T RoundTo(double number) {
  if (std::isnan(number)) rt::Raise(rt::kOverflow);
  double r = RoundHalfEven(number);
  if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r > static_cast<double>(std::numeric_limits<T>::max()))
    rt::Raise(rt::kOverflow);
  return static_cast<T>(r);
}

}  // namespace

double TextValue(const std::u16string& text) {
  std::u16string s;
  s.reserve(text.size());
  for (char16_t c : text)
    if (!IsIgnored(c)) s.push_back(c);

  if (s.size() >= 2 && s[0] == u'&') {
    if (s[1] == u'H' || s[1] == u'h') return ReadRadix(s, 2, HexDigitValue, 4);
    if (s[1] == u'O' || s[1] == u'o') return ReadRadix(s, 2, OctalDigitValue, 3);
  }
  return ReadDecimal(s);
}

uint8_t ToByte(double number) { return RoundTo<uint8_t>(number); }
int16_t ToInt16(double number) { return RoundTo<int16_t>(number); }
int32_t ToInt32(double number) { return RoundTo<int32_t>(number); }

std::string Hex16(int16_t value) {
  uint16_t bits = static_cast<uint16_t>(value);
  std::string out;
  do {
    out.insert(out.begin(), text::HexDigit(bits));
    bits >>= 4;
  } while (bits != 0);
  return out;
}

}  // namespace plover
