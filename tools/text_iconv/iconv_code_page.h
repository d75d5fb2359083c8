#pragma once
// A text::CodePage backed by iconv, for native builds (tests, simulators, fuzzers)
// where the Windows ANSI code page is not available. Construct it with an iconv code-page
// name such as "GBK" or "CP1252".
#include <memory>
#include <string>

#include "text/code_page.h"

namespace text {

class IconvCodePage : public CodePage {
 public:
  // Throws std::invalid_argument when iconv does not know the code page.
  explicit IconvCodePage(const std::string& name);
  ~IconvCodePage() override;
  IconvCodePage(const IconvCodePage&) = delete;
  IconvCodePage& operator=(const IconvCodePage&) = delete;

  std::string FromWide(const std::u16string& wide) const override;
  std::u16string ToWide(const std::string& bytes) const override;
  bool IsLeadByte(unsigned char lead) const override;

  const std::string& name() const { return name_; }

 private:
  struct Converters;
  std::string name_;
  std::unique_ptr<Converters> conv_;
  bool lead_[256] = {};
};

}  // namespace text
