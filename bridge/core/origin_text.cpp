#include "origin_text.h"

namespace bridge {

std::vector<std::string> SplitOrigins(std::string_view text) {
  std::vector<std::string> origins;
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = text.find_first_of(" \t;\r\n", i);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > i) origins.emplace_back(text.substr(i, stop - i));
    i = stop + 1;
  }
  return origins;
}

std::vector<std::string> OriginsOfFile(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::vector<std::string> origins;
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t end = bytes.find('\n', i);
    const size_t stop = end == std::string_view::npos ? bytes.size() : end;
    std::string_view line = bytes.substr(i, stop - i);
    line = line.substr(0, line.find('#'));
    for (auto& origin : SplitOrigins(line)) origins.push_back(std::move(origin));
    i = stop + 1;
  }
  return origins;
}

}  // namespace bridge
