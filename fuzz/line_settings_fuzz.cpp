// Line-settings texts: either settings or the invalid-property-value error.
#include <string_view>

#include "fuzz_target.h"
#include "text/runtime_error.h"
#include "serial/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    serial::ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const rt::RuntimeError&) {
  }
  return 0;
}
