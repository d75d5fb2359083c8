// wren-sim: a Wren card-number reader on a pty (or a real tty), for tests, the demo and
// page developers without the device.
//
// The first line on stdout is "pty <slave path>" (or "tty <path>"); map a COM port of
// the Wine prefix to that path. Then every command (from -c options first, then one a
// line on stdin) sends frames, and each write is logged as "sent <hex>". Bytes arriving
// from the control are logged as "received <hex>", a command that cannot be used as
// "error <why>", and the end as "stop <why>". Every line is flushed at once.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "simcore/command_line.h"
#include "simcore/serial_line.h"
#include "wren_reader/reader_session.h"

namespace {

struct Options {
  std::string tty;
  long max_seconds = 600;
  bool exit_on_eof = false;
  unsigned seed = 1;
  std::vector<std::string> commands;
};

void Emit(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

const char kUsage[] =
    "usage: wren-sim [--tty PATH] [--max-seconds N] [--exit-on-eof] [--seed N]\n"
    "                [-c COMMAND]...\n"
    "Sends card frames on a new pty (or on the tty given). Commands come from -c and\n"
    "then one a line on stdin; \"help\" lists them.\n";

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "wren-sim: %s needs a value\n", name);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--tty") {
      const char* v = value("--tty");
      if (!v) return false;
      o.tty = v;
    } else if (a == "--max-seconds") {
      const char* v = value("--max-seconds");
      auto n = v ? simcore::ParseNumber(v, 1, 86400) : std::nullopt;
      if (!n) {
        std::fprintf(stderr, "wren-sim: --max-seconds takes 1 to 86400\n");
        return false;
      }
      o.max_seconds = *n;
    } else if (a == "--seed") {
      const char* v = value("--seed");
      auto n = v ? simcore::ParseNumber(v, 0, 0xFFFFFFFFL) : std::nullopt;
      if (!n) {
        std::fprintf(stderr, "wren-sim: --seed takes a number\n");
        return false;
      }
      o.seed = static_cast<unsigned>(*n);
    } else if (a == "--exit-on-eof") {
      o.exit_on_eof = true;
    } else if (a == "-c" || a == "--command") {
      const char* v = value("-c");
      if (!v) return false;
      o.commands.push_back(v);
    } else {
      std::fprintf(stderr, "wren-sim: unknown option %s\n", a.c_str());
      return false;
    }
  }
  return true;
}

// Runs one command line; false when the simulator should stop.
bool RunOne(wren_sim::ReaderSession& session, const std::string& line) {
  try {
    return session.Run(line);
  } catch (const simcore::CommandError& e) {
    Emit(std::string("error ") + e.what());
  } catch (const std::exception& e) {
    Emit(std::string("error ") + e.what());
  }
  return true;
}

int RunLoop(wren_sim::ReaderSession& session, simcore::SerialLine& line, const Options& o) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(o.max_seconds);
  for (const auto& c : o.commands) {
    if (!RunOne(session, c)) {
      Emit("stop quit");
      return 0;
    }
  }
  bool stdin_open = true;
  std::string pending;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      Emit("stop max run time");
      return 0;
    }
    pollfd fds[2] = {{stdin_open ? STDIN_FILENO : -1, POLLIN, 0}, {line.fd(), POLLIN, 0}};
    int r = poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (r < 0) {
      if (errno == EINTR) continue;
      Emit(std::string("stop poll failed: ") + std::strerror(errno));
      return 1;
    }
    if (fds[1].revents & POLLIN) session.DrainLine();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[4096];
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        stdin_open = false;
        if (o.exit_on_eof) {
          Emit("stop stdin closed");
          return 0;
        }
        continue;
      }
      pending.append(buf, static_cast<size_t>(n));
      size_t eol;
      while ((eol = pending.find('\n')) != std::string::npos) {
        std::string cmd = pending.substr(0, eol);
        pending.erase(0, eol + 1);
        if (!RunOne(session, cmd)) {
          Emit("stop quit");
          return 0;
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    simcore::SerialLine line = options.tty.empty() ? simcore::SerialLine::OpenPty()
                                                   : simcore::SerialLine::OpenTty(options.tty);
    Emit((line.is_pty() ? "pty " : "tty ") + line.far_path());
    wren_sim::ReaderSession session(line, Emit, options.seed);
    return RunLoop(session, line, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wren-sim: %s\n", e.what());
    return 1;
  }
}
