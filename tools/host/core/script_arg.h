#pragma once
// Arguments of a `call` line, as written in a script:
//   3  i2:3  ui1:255  i4:-1  r8:1.5  bool:true  cy:12.5  "text"  rep:1000:"ab"
//   null  empty  nullbstr  ref:<any of these>
// The Windows side turns each into a VARIANT.
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

enum class ArgKind { I4, I2, UI1, R8, Bool, Cy, Text, Null, Empty, NullText };

struct ScriptArg {
  ArgKind kind = ArgKind::Empty;
  int64_t integer = 0;  // I4, I2, UI1; Bool as 1 or 0; Cy scaled by 10 000
  double real = 0.0;    // R8
  std::u16string text;  // Text
  bool byRef = false;   // passed as VT_BYREF|VT_VARIANT pointing at a VARIANT that holds it
};

// The largest text a script may build with rep: (UTF-16 units). Far past any field a
// control has, yet small enough that a typo cannot exhaust the host's memory.
inline constexpr size_t kMaxTextUnits = size_t{1} << 24;

// Parses one argument token. On failure returns false and says why in `error`.
bool ParseArg(std::string_view token, ScriptArg& arg, std::string& error);

// Decodes a quoted text token ("..." with \" \\ \n \r \t \xNN \uXXXX; other characters
// are UTF-8). The token must be exactly one quoted text.
bool ParseQuotedText(std::string_view token, std::u16string& text, std::string& error);

// Takes the next blank-separated word off the front of `rest`. A double quote inside a
// word runs to the matching unescaped quote, so "a b" and rep:2:"a b" are one word.
// Returns false when no word is left; `error` is set when a quote is not closed.
bool NextWord(std::string_view& rest, std::string_view& word, std::string& error);

// Parses a whole decimal number (optional sign) that lies within [low, high].
bool ParseInteger(std::string_view text, int64_t low, int64_t high, int64_t& value);

}  // namespace host
