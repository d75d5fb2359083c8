#pragma once
// Every fuzz target defines the libFuzzer entry point. Built with clang and
// -fsanitize=fuzzer it is a coverage-guided fuzzer; built with gcc it links the
// driver of random_driver.cpp, which feeds it seeded random inputs so the same hostile
// inputs run in every test run.
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// The input read as UTF-16 units, as text arrives from a script (lone surrogate halves
// and NULs included).
inline std::u16string AsUtf16(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
  return text;
}

}  // namespace fuzz
