#pragma once
// devicebridge.exe [--port N] [--allow-origin ORIGIN]... [--examples] [--help]
// An option's value follows it as the next argument or after "=" (--port=8788).
#include <optional>
#include <string>
#include <vector>

namespace bridge {

constexpr unsigned short kDefaultPort = 8787;

struct Options {
  unsigned short port = kDefaultPort;
  std::vector<std::string> allow_origins;
  bool examples = false;
  bool help = false;  // --help: show kUsage and start nothing
};

struct ParsedOptions {
  std::optional<Options> options;  // empty: `error` says why (shown to the user)
  std::string error;
};

ParsedOptions ParseCommandLine(const std::vector<std::string>& args);  // args without argv[0]
extern const char kUsage[];

}  // namespace bridge
