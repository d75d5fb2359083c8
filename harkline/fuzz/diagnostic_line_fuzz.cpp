// Diagnostic lines with hostile host names: the text is copied, never read as a format,
// and the line stays within its byte limit.
#include <cstdlib>
#include <string_view>

#include "fuzz_target.h"
#include "harkline/core/diagnostic_text.h"
#include "text_iconv/iconv_code_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const text::IconvCodePage gbk("GBK");
  const std::string_view host(reinterpret_cast<const char*>(data), size);
  const std::string line = harkline::FormatDiagnostic(
      harkline::DiagnosticTemplate(harkline::DiagnosticLine::kConnecting), {host, static_cast<long long>(size)}, gbk);
  if (line.size() > harkline::kMaxDiagnosticBytes) std::abort();
  return 0;
}
