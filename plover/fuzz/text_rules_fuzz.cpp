// The numeric and hex text rules on hostile text: any text gives a number, a result
// text or a run-time error, never a crash, a hang or a read past the input.
#include "conversions.h"
#include "fuzz_target.h"
#include "text/runtime_error.h"
#include "text_iconv/iconv_code_page.h"
#include "text_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const text::IconvCodePage gbk("GBK");
  const std::u16string text = fuzz::AsUtf16(data, size);
  const auto guarded = [](auto&& step) {
    try {
      step();
    } catch (const rt::RuntimeError&) {
    }
  };
  guarded([&] { plover::ToByte(plover::TextValue(text)); });
  guarded([&] { plover::ToInt16(plover::TextValue(text)); });
  guarded([&] { plover::ToInt32(plover::TextValue(text)); });
  guarded([&] { plover::DecToHex0(text); });
  guarded([&] { plover::HexToDec(text); });
  guarded([&] { plover::funHexToStr(gbk, text); });
  guarded([&] { plover::funGetCharHex(gbk, text); });
  return 0;
}
