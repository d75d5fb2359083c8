#include "log_text.h"

namespace bridge::log {
namespace {

std::string Escaped(std::string_view text, bool quoted) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  const std::size_t kept = text.size() < kMostBytes ? text.size() : kMostBytes;
  for (std::size_t i = 0; i < kept; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (quoted && (c == '"' || c == '\\')) {
      out += '\\';
      out += char(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += char(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (kept < text.size()) out += "...";
  return out;
}

}  // namespace

std::string Quoted(std::string_view text) { return "\"" + Escaped(text, true) + "\""; }
std::string Plain(std::string_view text) { return Escaped(text, false); }

}  // namespace bridge::log
