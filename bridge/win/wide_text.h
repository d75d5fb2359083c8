#pragma once
// UTF-8 (the protocol's text) and UTF-16 (COM's and Windows' text), both ways.
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>

#include "text/utf.h"

namespace devicebridge {

inline std::string ToUtf8(const wchar_t* text, std::size_t length) {
  if (!text) return {};
  return text::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}
inline std::string ToUtf8(const std::wstring& text) { return ToUtf8(text.data(), text.size()); }
inline std::string ToUtf8(BSTR text) { return ToUtf8(text, text ? SysStringLen(text) : 0); }
inline std::string ToUtf8(const std::u16string& text) { return text::Utf16ToUtf8(text); }

inline std::wstring ToWide(std::string_view utf8) {
  const std::u16string wide = text::Utf8ToUtf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

}  // namespace devicebridge
