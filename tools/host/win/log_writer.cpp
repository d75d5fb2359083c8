#include "log_writer.h"

#include <windows.h>

#include "../core/text_codec.h"

namespace host {

void WriteRaw(std::string_view bytes) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(bytes.size() > 0x10000 ? 0x10000 : bytes.size());
    if (!WriteFile(out, bytes.data(), chunk, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

namespace {

template <class Fields>
void WriteFields(const Fields& fields) {
  std::string line;
  bool first = true;
  for (const auto& field : fields) {
    if (!first) line.push_back('\t');
    line.append(field.data(), field.size());
    first = false;
  }
  line.push_back('\n');
  WriteRaw(line);
}

}  // namespace

void WriteRecord(std::initializer_list<std::string_view> fields) { WriteFields(fields); }
void WriteRecord(const std::vector<std::string>& fields) { WriteFields(fields); }

std::string Narrow(const wchar_t* text, size_t length) {
  if (!text) return {};
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

std::string Narrow(const std::wstring& text) { return Narrow(text.data(), text.size()); }

std::wstring Widen(const std::string& utf8) {
  std::u16string wide;
  if (!Utf8ToUtf16(utf8, wide)) return std::wstring(utf8.begin(), utf8.end());
  return std::wstring(wide.begin(), wide.end());
}

}  // namespace host
