#include "win32_code_page.h"

#include <climits>

namespace win {

std::string Win32CodePage::FromWide(const std::u16string& wide) const {
  if (wide.empty() || wide.size() > size_t(INT_MAX)) return {};
  const auto* source = reinterpret_cast<const wchar_t*>(wide.data());
  const int n = WideCharToMultiByte(codePage_, 0, source, int(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(size_t(n), '\0');
  WideCharToMultiByte(codePage_, 0, source, int(wide.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::u16string Win32CodePage::ToWide(const std::string& bytes) const {
  if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return {};
  const int n = MultiByteToWideChar(codePage_, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  if (n <= 0) return {};
  std::u16string wide(size_t(n), u'\0');
  MultiByteToWideChar(codePage_, 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t*>(wide.data()), n);
  return wide;
}

bool Win32CodePage::IsLeadByte(unsigned char lead) const { return IsDBCSLeadByteEx(codePage_, lead) != FALSE; }

}  // namespace win
