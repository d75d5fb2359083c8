// telephony-sim: a stand-in for the telephony server, on 127.0.0.1 only.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "sim_server.h"

namespace {

const char kUsage[] =
    "usage: telephony-sim [options]\n"
    "  --port N            port on 127.0.0.1 (default 0: any free port)\n"
    "  --block N           bytes of one audio block (default 160 = 20 ms)\n"
    "  --tone HZ           frequency of the tone (default 1000)\n"
    "  --amplitude N       peak of the tone, 1..32767 (default 8000)\n"
    "  --file PATH         stream this raw A-law file (looped) instead of the tone\n"
    "  --save PATH         write every audio byte sent to PATH, in order\n"
    "  --log PATH          write the log lines to PATH as well\n"
    "  --quiet             no log lines on stdout (the first line still comes)\n"
    "  --max-time S        stop after S seconds (default 300)\n"
    "  --no-stdin          do not read control lines from stdin\n"
    "  --at MS:CMD         run CMD MS milliseconds after the start\n"
    "  --after-connect MS:CMD   ... after the first connection\n"
    "  --after-listen MS:CMD    ... after the first start-listening command\n"
    "The first line on stdout is \"listening PORT\". Then one line per event, each with\n"
    "the seconds since the start: connect, cmd (the 8 bytes in hex, as text, and the\n"
    "command's name), stream start/stop, close, reset, flood, pause, partial, exit.\n"
    "Control lines on stdin (CMD above): close [ID], reset [ID], flood MS, pause MS,\n"
    "partial N, block N, status, quit.\n";

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "telephony-sim: %s\n%s", message.c_str(), kUsage);
  std::exit(2);
}

long Number(const char* text, long low, long high, const char* option) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) {
    Fail(std::string("bad value for ") + option + ": " + text);
  }
  return value;
}

double Seconds(const char* text, const char* option) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(value > 0) || value > 86400.0) {
    Fail(std::string("bad value for ") + option + ": " + text);
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  telsim::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--quiet") {
      options.quiet = true;
      continue;
    }
    if (arg == "--no-stdin") {
      options.read_stdin = false;
      continue;
    }
    if (i + 1 >= argc) Fail("missing value for " + arg);
    const char* value = argv[++i];
    std::string error;
    auto schedule = [&](telsim::Trigger trigger) {
      const auto parsed = telsim::ParseSchedule(trigger, value, error);
      if (!parsed) Fail(arg + ": " + error);
      options.schedule.push_back(*parsed);
    };
    if (arg == "--port") {
      options.port = static_cast<uint16_t>(Number(value, 0, 65535, "--port"));
    } else if (arg == "--block") {
      options.block = static_cast<std::size_t>(Number(value, 1, 65536, "--block"));
    } else if (arg == "--tone") {
      options.tone_hz = Seconds(value, "--tone");
      if (options.tone_hz >= 4000) Fail("--tone must be below 4000 Hz");
    } else if (arg == "--amplitude") {
      options.amplitude = static_cast<int>(Number(value, 1, 32767, "--amplitude"));
    } else if (arg == "--file") {
      options.raw_file = value;
    } else if (arg == "--save") {
      options.save_path = value;
    } else if (arg == "--log") {
      options.log_path = value;
    } else if (arg == "--max-time") {
      options.max_seconds = Seconds(value, "--max-time");
    } else if (arg == "--at") {
      schedule(telsim::Trigger::kStart);
    } else if (arg == "--after-connect") {
      schedule(telsim::Trigger::kConnect);
    } else if (arg == "--after-listen") {
      schedule(telsim::Trigger::kListen);
    } else {
      Fail("unknown option " + arg);
    }
  }

  try {
    telsim::SimServer server(options);
    server.Listen();
    return server.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "telephony-sim: %s\n", e.what());
    return 1;
  }
}
