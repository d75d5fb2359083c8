#pragma once
// text::CodePage over the system's conversions: a fixed code page (936 for the
// monitor's diagnostic lines) or the ANSI code page of the running system (CP_ACP).
#include <windows.h>

#include "text/code_page.h"

namespace win {

class Win32CodePage final : public text::CodePage {
 public:
  explicit Win32CodePage(UINT codePage = CP_ACP) : codePage_(codePage) {}
  std::string FromWide(const std::u16string& wide) const override;
  std::u16string ToWide(const std::string& bytes) const override;
  bool IsLeadByte(unsigned char lead) const override;

 private:
  UINT codePage_;
};

}  // namespace win
