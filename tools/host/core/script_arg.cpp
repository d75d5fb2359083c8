#include "script_arg.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "text_codec.h"

namespace host {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHexUnits(std::string_view digits, char16_t& unit) {
  unsigned value = 0;
  for (char c : digits) {
    const int digit = HexValue(c);
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  unit = static_cast<char16_t>(value);
  return true;
}

bool ParseIntegerArg(std::string_view body, int64_t low, int64_t high, ScriptArg& arg,
                     std::string& error) {
  if (!ParseInteger(body, low, high, arg.integer)) {
    error = "not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  return true;
}

bool ParseReal(std::string_view body, ScriptArg& arg, std::string& error) {
  const std::string copy(body);
  char* end = nullptr;
  errno = 0;
  arg.real = std::strtod(copy.c_str(), &end);
  if (copy.empty() || end != copy.c_str() + copy.size() || errno == ERANGE) {
    error = "not a number";
    return false;
  }
  return true;
}

bool ParseBool(std::string_view body, ScriptArg& arg, std::string& error) {
  if (body == "true" || body == "false") {
    arg.integer = body == "true" ? 1 : 0;
    return true;
  }
  error = "bool takes true or false";
  return false;
}

// Currency: a decimal number with at most four places, scaled by 10 000.
bool ParseCurrency(std::string_view body, ScriptArg& arg, std::string& error) {
  const size_t point = body.find('.');
  std::string_view whole = body.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : body.substr(point + 1);
  const bool negative = !whole.empty() && whole[0] == '-';
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 10000 - 1;
  int64_t units = 0;
  bool ok = fraction.size() <= 4 && !(whole.empty() || whole == "-" || whole == "+") &&
            ParseInteger(whole, -kLimit, kLimit, units);
  int64_t scaled_fraction = 0;
  for (size_t i = 0; ok && i < 4; ++i) {
    const int digit = i < fraction.size() ? HexValue(fraction[i]) : 0;
    ok = digit >= 0 && digit <= 9;
    scaled_fraction = scaled_fraction * 10 + digit;
  }
  if (point != std::string_view::npos && fraction.empty()) ok = false;
  if (!ok) {
    error = "not a currency amount (at most four decimal places)";
    return false;
  }
  arg.integer = units * 10000 + (negative ? -scaled_fraction : scaled_fraction);
  return true;
}

bool ParseRepeat(std::string_view body, ScriptArg& arg, std::string& error) {
  const size_t colon = body.find(':');
  int64_t count = 0;
  std::u16string unit;
  if (colon == std::string_view::npos ||
      !ParseInteger(body.substr(0, colon), 0, static_cast<int64_t>(kMaxTextUnits), count)) {
    error = "rep takes <count>:\"text\"";
    return false;
  }
  if (!ParseQuotedText(body.substr(colon + 1), unit, error)) return false;
  if (!unit.empty() && static_cast<size_t>(count) > kMaxTextUnits / unit.size()) {
    error = "rep text longer than " + std::to_string(kMaxTextUnits) + " units";
    return false;
  }
  arg.text.clear();
  arg.text.reserve(unit.size() * static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) arg.text += unit;
  return true;
}

struct PrefixForm {
  const char* prefix;
  ArgKind kind;
  bool (*parse)(std::string_view body, ScriptArg& arg, std::string& error);
};

const PrefixForm kPrefixForms[] = {
    {"i2:", ArgKind::I2,
     [](std::string_view b, ScriptArg& a, std::string& e) {
       return ParseIntegerArg(b, -32768, 32767, a, e);
     }},
    {"ui1:", ArgKind::UI1,
     [](std::string_view b, ScriptArg& a, std::string& e) {
       return ParseIntegerArg(b, 0, 255, a, e);
     }},
    {"i4:", ArgKind::I4,
     [](std::string_view b, ScriptArg& a, std::string& e) {
       return ParseIntegerArg(b, INT32_MIN, INT32_MAX, a, e);
     }},
    {"r8:", ArgKind::R8, ParseReal},
    {"bool:", ArgKind::Bool, ParseBool},
    {"cy:", ArgKind::Cy, ParseCurrency},
    {"rep:", ArgKind::Text, ParseRepeat},
};

struct KeywordForm {
  const char* word;
  ArgKind kind;
};

constexpr KeywordForm kKeywords[] = {
    {"null", ArgKind::Null}, {"empty", ArgKind::Empty}, {"nullbstr", ArgKind::NullText}};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool ParseInteger(std::string_view text, int64_t low, int64_t high, int64_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size() || text.size() - i > 18) return false;  // 18 digits always fit
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
  }
  value = negative ? -magnitude : magnitude;
  return value >= low && value <= high;
}

bool ParseQuotedText(std::string_view token, std::u16string& text, std::string& error) {
  if (token.size() < 2 || token.front() != '"' || token.back() != '"') {
    error = "text must be one quoted string: " + std::string(token);
    return false;
  }
  text.clear();
  const std::string_view body = token.substr(1, token.size() - 2);
  std::string literal;  // UTF-8 run between escapes
  auto flush = [&]() {
    std::u16string decoded;
    if (!Utf8ToUtf16(literal, decoded)) return false;
    text += decoded;
    literal.clear();
    return true;
  };
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '"') {
      error = "unescaped quote inside text: " + std::string(token);
      return false;
    }
    if (c != '\\') {
      literal.push_back(c);
      continue;
    }
    if (!flush()) break;
    if (++i == body.size()) {
      error = "text ends in a lone backslash: " + std::string(token);
      return false;
    }
    char16_t unit = 0;
    switch (body[i]) {
      case '"': unit = u'"'; break;
      case '\\': unit = u'\\'; break;
      case 'n': unit = u'\n'; break;
      case 'r': unit = u'\r'; break;
      case 't': unit = u'\t'; break;
      case 'x':
      case 'u': {
        const size_t digits = body[i] == 'x' ? 2 : 4;
        if (body.size() - i - 1 < digits || !ParseHexUnits(body.substr(i + 1, digits), unit)) {
          error = std::string("\\") + body[i] + " needs " + std::to_string(digits) +
                  " hexadecimal digits: " + std::string(token);
          return false;
        }
        i += digits;
        break;
      }
      default:
        error = std::string("unknown escape \\") + body[i] + ": " + std::string(token);
        return false;
    }
    text.push_back(unit);
  }
  if (!flush()) {
    error = "text is not valid UTF-8: " + std::string(token);
    return false;
  }
  return true;
}

bool ParseArg(std::string_view token, ScriptArg& arg, std::string& error) {
  arg = ScriptArg{};
  if (StartsWith(token, "ref:")) {
    if (!ParseArg(token.substr(4), arg, error)) return false;
    if (arg.byRef) {
      error = "ref: cannot be nested: " + std::string(token);
      return false;
    }
    arg.byRef = true;
    return true;
  }
  if (StartsWith(token, "\"")) {
    arg.kind = ArgKind::Text;
    return ParseQuotedText(token, arg.text, error);
  }
  for (const auto& form : kPrefixForms) {
    if (!StartsWith(token, form.prefix)) continue;
    arg.kind = form.kind;
    if (form.parse(token.substr(std::string_view(form.prefix).size()), arg, error)) return true;
    error = "bad argument " + std::string(token) + ": " + error;
    return false;
  }
  for (const auto& keyword : kKeywords) {
    if (token == keyword.word) {
      arg.kind = keyword.kind;
      return true;
    }
  }
  arg.kind = ArgKind::I4;
  if (ParseInteger(token, INT32_MIN, INT32_MAX, arg.integer)) return true;
  error = "unknown argument: " + std::string(token);
  return false;
}

bool NextWord(std::string_view& rest, std::string_view& word, std::string& error) {
  size_t start = 0;
  while (start < rest.size() && IsBlank(rest[start])) ++start;
  if (start == rest.size()) {
    rest = {};
    return false;
  }
  size_t end = start;
  bool quoted = false;
  for (; end < rest.size(); ++end) {
    const char c = rest[end];
    if (quoted) {
      if (c == '\\' && end + 1 < rest.size()) {
        ++end;
      } else if (c == '"') {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (IsBlank(c)) {
      break;
    }
  }
  if (quoted) {
    error = "unclosed quote: " + std::string(rest.substr(start));
    return false;
  }
  word = rest.substr(start, end - start);
  rest = rest.substr(end);
  return true;
}

}  // namespace host
