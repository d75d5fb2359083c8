#pragma once
// UTF-16 code points and their UTF-8 bytes, for logs and descriptions.
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The code point starting at `i` (advanced past it); a lone surrogate half is U+FFFD.
inline char32_t NextCodePoint(std::u16string_view utf16, std::size_t& i) {
  char32_t cp = utf16[i++];
  if (cp >= 0xD800 && cp <= 0xDBFF && i < utf16.size() && utf16[i] >= 0xDC00 && utf16[i] <= 0xDFFF) {
    return 0x10000 + ((cp - 0xD800) << 10) + (utf16[i++] - 0xDC00);
  }
  return cp >= 0xD800 && cp <= 0xDFFF ? char32_t(0xFFFD) : cp;
}

inline void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace text
