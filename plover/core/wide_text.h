#pragma once
// Small bridges between the control's ASCII and UTF-8 texts and the UTF-16 texts that
// scripts pass and receive.
#include <string>
#include <string_view>

namespace plover {

// ASCII (hex digits, code texts) to UTF-16, one unit a byte.
std::u16string Widen(std::string_view ascii);

// UTF-8 (failure descriptions) to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

// UTF-16 to UTF-8; a lone surrogate half becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace plover
