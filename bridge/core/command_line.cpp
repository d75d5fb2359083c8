#include "command_line.h"

#include <cstdint>

#include "ascii.h"
#include "origin_policy.h"

namespace bridge {

const char kUsage[] =
    "usage: devicebridge.exe [--port N] [--allow-origin ORIGIN]... [--examples]\n"
    "  --port N               listen on 127.0.0.1:N (1 to 65535; 8787 when left out)\n"
    "  --allow-origin ORIGIN  let the pages of ORIGIN (scheme://host[:port]) connect;\n"
    "                         may be given more than once\n"
    "  --examples             serve the example pages and let them connect\n"
    "  --help                 show this text\n";

namespace {

enum class Option { kPort, kAllowOrigin, kExamples, kHelp };

struct OptionName {
  std::string_view name;
  Option option;
  bool takesValue;
};
constexpr OptionName kOptions[] = {
    {"--port", Option::kPort, true},
    {"--allow-origin", Option::kAllowOrigin, true},
    {"--examples", Option::kExamples, false},
    {"--help", Option::kHelp, false},
    {"-h", Option::kHelp, false},
    {"/?", Option::kHelp, false},
};

std::optional<unsigned short> ParsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (!ascii::IsDigit(c)) return std::nullopt;
    value = value * 10 + std::uint32_t(c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return static_cast<unsigned short>(value);
}

ParsedOptions Failed(std::string why) {
  ParsedOptions parsed;
  parsed.error = std::move(why) + " (devicebridge.exe --help shows the options)";
  return parsed;
}

}  // namespace

ParsedOptions ParseCommandLine(const std::vector<std::string>& args) {
  Options options;
  bool portGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const OptionName* known = nullptr;
    for (const OptionName& candidate : kOptions)
      if (candidate.name == name) known = &candidate;
    if (known == nullptr) return Failed("unknown option \"" + std::string(arg) + "\"");

    std::string_view value;
    if (known->takesValue) {
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return Failed(std::string(name) + " needs a value");
      }
    } else if (equals != std::string_view::npos) {
      return Failed(std::string(name) + " takes no value");
    }

    switch (known->option) {
      case Option::kPort: {
        if (portGiven) return Failed("--port is given twice");
        const std::optional<unsigned short> port = ParsePort(value);
        if (!port) return Failed("--port needs a number from 1 to 65535, not \"" + std::string(value) + "\"");
        options.port = *port;
        portGiven = true;
        break;
      }
      case Option::kAllowOrigin: {
        const std::optional<std::string> origin = NormalizeOrigin(value);
        if (!origin)
          return Failed("--allow-origin needs an origin such as https://app.example.com:8443, not \"" +
                        std::string(value) + "\"");
        options.allow_origins.push_back(*origin);
        break;
      }
      case Option::kExamples:
        options.examples = true;
        break;
      case Option::kHelp:
        options.help = true;
        break;
    }
  }
  ParsedOptions parsed;
  parsed.options = std::move(options);
  return parsed;
}

}  // namespace bridge
