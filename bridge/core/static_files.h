#pragma once
// The example pages and the client that --examples serves: /examples/bridge/<file> and
// /bridge/client/<file> map to the same folders beside the program, and nothing else
// does (no "..", no deeper path, known file types only).
#include <optional>
#include <string>
#include <string_view>

namespace bridge {

struct StaticFile {
  std::string path;  // relative to the program's folder, with '/' between its parts
  std::string content_type;
};

// Empty when the URL target is not one of the served files.
std::optional<StaticFile> MapStaticFile(std::string_view target);

}  // namespace bridge
