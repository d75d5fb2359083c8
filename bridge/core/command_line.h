#pragma once
// devicebridge.exe [--port N] [--allow-origin ORIGIN]... [--examples]
#include <optional>
#include <string>
#include <vector>

namespace bridge {

constexpr unsigned short kDefaultPort = 8787;

struct Options {
  unsigned short port = kDefaultPort;
  std::vector<std::string> allow_origins;
  bool examples = false;
};

struct ParsedOptions {
  std::optional<Options> options;  // empty: `error` says why (shown to the user)
  std::string error;
};

ParsedOptions ParseCommandLine(const std::vector<std::string>& args);  // args without argv[0]
extern const char kUsage[];

}  // namespace bridge
