#pragma once
// Conversion between automation text (UTF-16) and the bytes of a code page.
// On Windows the adapter uses the system's ANSI code page (or a fixed one such as
// 936); native tests, simulators and fuzzers use iconv with GBK.
#include <string>

namespace text {

class CodePage {
 public:
  virtual ~CodePage() = default;
  // Unconvertible characters become the code page's default character ('?').
  virtual std::string FromWide(const std::u16string& wide) const = 0;
  // Bytes that form no character become U+FFFD or the code page's own mapping.
  virtual std::u16string ToWide(const std::string& bytes) const = 0;
  // True when `lead` starts a double-byte character in this code page.
  virtual bool IsLeadByte(unsigned char lead) const = 0;
};

}  // namespace text
