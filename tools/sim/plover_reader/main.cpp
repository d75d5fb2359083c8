// plover-sim: a contactless card reader/writer on a pseudo-terminal (or a tty), for
// developing and testing pages and the control without hardware.
//
//   plover-sim [--tty PATH [--baud N]] [--max-time SECONDS] [--exit-on-eof]
//              [--reply-delay MS] [--no-card] [--uid HEX] [--announce] [--do REQUEST]...
//
// The first line on stdout is "pty <path>" (the path to open as the serial port). Then
// every frame received ("rx HEX"), every byte run sent ("tx HEX"), and the answers to
// requests, one line each, flushed. Requests come as lines on stdin; "help" lists them.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fault_plan.h"
#include "sim_session.h"
#include "simcore/serial_line.h"
#include "text_iconv/iconv_code_page.h"

namespace {

using ploversim::Bytes;

// A run of more than this many bytes (a flood) is logged by its first bytes and its
// length, and its end on the line is told: "flood done sent=N lost=M".
constexpr size_t kLongRun = 4096;
// The line has no flow control: bytes the far end leaves unread for this long are lost,
// as at a receiver that overruns ("overrun N bytes lost").
constexpr uint64_t kOverrunMs = 1000;

volatile sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

struct Options {
  std::string tty;
  int baud = 9600;
  double maxTimeSeconds = 0;  // 0: no limit
  bool exitOnEof = false;
  uint32_t replyDelayMs = 0;
  bool noCard = false;
  bool announce = false;
  std::string uid;
  std::vector<std::string> requests;
};

void Emit(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Usage() {
  std::fputs(
      "usage: plover-sim [--tty PATH [--baud N]] [--max-time SECONDS] [--exit-on-eof]\n"
      "                  [--reply-delay MS] [--no-card] [--uid HEX] [--announce]\n"
      "                  [--do REQUEST]...\n"
      "Requests on stdin (and with --do):\n",
      stderr);
  for (const std::string& line : ploversim::SimSession::HelpLines())
    std::fprintf(stderr, "  %s\n", line.c_str());
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    std::optional<std::string> v;
    try {
      if (arg == "--tty" && (v = value())) o.tty = *v;
      else if (arg == "--baud" && (v = value())) o.baud = std::stoi(*v);
      else if (arg == "--max-time" && (v = value())) o.maxTimeSeconds = std::stod(*v);
      else if (arg == "--exit-on-eof") o.exitOnEof = true;
      else if (arg == "--reply-delay" && (v = value())) o.replyDelayMs = static_cast<uint32_t>(std::stoul(*v));
      else if (arg == "--no-card") o.noCard = true;
      else if (arg == "--announce") o.announce = true;
      else if (arg == "--uid" && (v = value())) o.uid = *v;
      else if (arg == "--do" && (v = value())) o.requests.push_back(*v);
      else return std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  if (o.maxTimeSeconds < 0) return std::nullopt;
  return o;
}

uint64_t NowMs() {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

class Simulator {
 public:
  Simulator(simcore::SerialLine&& line, ploversim::SimSession& session, const Options& options)
      : line_(std::move(line)), session_(session), options_(options) {}

  int Run() {
    const uint64_t stopAt = options_.maxTimeSeconds > 0
                                ? NowMs() + static_cast<uint64_t>(options_.maxTimeSeconds * 1000)
                                : UINT64_MAX;
    for (const std::string& request : options_.requests) Answer(request);
    while (!session_.QuitRequested() && !gStop) {
      const uint64_t now = NowMs();
      if (now >= stopAt) {
        Emit("stop max-time");
        break;
      }
      SendDue(now);
      Overrun(now);
      for (const std::string& line : session_.OnTick(now)) Emit(line);
      if (!Poll(now, stopAt)) return 1;
      if (stdinDone_ && options_.exitOnEof) {
        Emit("stop end of input");
        break;
      }
    }
    // Whatever is already due goes out before leaving.
    SendDue(NowMs());
    return 0;
  }

 private:
  void Answer(const std::string& request) {
    for (const std::string& line : session_.OnRequest(request, NowMs())) Emit(line);
  }

  void SendDue(uint64_t now) {
    for (Bytes& piece : session_.TakeDue(now)) {
      if (piece.size() > kLongRun) {
        Emit("tx " + ploversim::ToHex(Bytes(piece.begin(), piece.begin() + 16)) + "... (" +
             std::to_string(piece.size()) + " bytes)");
        flood_ = true;
        floodSent_ = floodLost_ = 0;
      } else {
        Emit("tx " + ploversim::ToHex(piece));
      }
      if (pendingOut_.empty()) lastProgressMs_ = now;
      pendingOut_.insert(pendingOut_.end(), piece.begin(), piece.end());
    }
    Flush(now);
  }

  void Flush(uint64_t now) {
    while (!pendingOut_.empty()) {
      const ssize_t n = write(line_.fd(), pendingOut_.data(), pendingOut_.size());
      if (n > 0) {
        pendingOut_.erase(pendingOut_.begin(), pendingOut_.begin() + n);
        lastProgressMs_ = now;
        if (flood_) floodSent_ += static_cast<size_t>(n);
      } else {
        if (n < 0 && errno == EINTR) continue;
        break;  // the other end is not reading yet (EAGAIN); poll for POLLOUT
      }
    }
    FloodEnded();
  }

  // The line has no flow control: what the far end leaves unread for kOverrunMs is lost.
  void Overrun(uint64_t now) {
    if (pendingOut_.empty() || now - lastProgressMs_ < kOverrunMs) return;
    Emit("overrun " + std::to_string(pendingOut_.size()) + " bytes lost");
    if (flood_) floodLost_ += pendingOut_.size();
    pendingOut_.clear();
    FloodEnded();
  }

  void FloodEnded() {
    if (!flood_ || !pendingOut_.empty()) return;
    flood_ = false;
    Emit("flood done sent=" + std::to_string(floodSent_) + " lost=" + std::to_string(floodLost_));
  }

  // Waits for the line, stdin or the next deadline. False on a fatal I/O error.
  bool Poll(uint64_t now, uint64_t stopAt) {
    uint64_t wakeAt = stopAt;
    if (std::optional<uint64_t> next = session_.NextDeadline()) wakeAt = std::min(wakeAt, *next);
    if (!pendingOut_.empty()) wakeAt = std::min(wakeAt, lastProgressMs_ + kOverrunMs);
    const int timeout = wakeAt == UINT64_MAX ? -1
                        : static_cast<int>(std::min<uint64_t>(wakeAt > now ? wakeAt - now : 0, 60000));
    pollfd fds[2] = {{line_.fd(), static_cast<short>(POLLIN | (pendingOut_.empty() ? 0 : POLLOUT)), 0},
                     {stdinDone_ ? -1 : STDIN_FILENO, POLLIN, 0}};
    const int ready = poll(fds, 2, timeout);
    if (ready < 0) return errno == EINTR;
    if (fds[0].revents & POLLOUT) Flush(NowMs());
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      uint8_t buffer[4096];
      const ssize_t n = read(line_.fd(), buffer, sizeof buffer);
      if (n > 0) {
        for (const std::string& line : session_.OnWire(Bytes(buffer, buffer + n), NowMs())) Emit(line);
        SendDue(NowMs());
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        Emit(std::string("error line: ") + (n == 0 ? "closed" : std::strerror(errno)));
        return false;
      }
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) ReadStdin();
    return true;
  }

  void ReadStdin() {
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) return;
      stdinDone_ = true;
      if (!stdinText_.empty()) Answer(stdinText_);
      stdinText_.clear();
      return;
    }
    stdinText_.append(buffer, static_cast<size_t>(n));
    size_t end;
    while ((end = stdinText_.find('\n')) != std::string::npos) {
      std::string request = stdinText_.substr(0, end);
      stdinText_.erase(0, end + 1);
      if (!request.empty() && request.back() == '\r') request.pop_back();
      Answer(request);
    }
    if (stdinText_.size() > 65536) {  // no line is this long: drop it
      Emit("error request line too long");
      stdinText_.clear();
    }
  }

  simcore::SerialLine line_;
  ploversim::SimSession& session_;
  const Options& options_;
  Bytes pendingOut_;
  uint64_t lastProgressMs_ = 0;  // when the line last took bytes (or output began to wait)
  bool flood_ = false;           // a long run is on its way out
  size_t floodSent_ = 0, floodLost_ = 0;
  std::string stdinText_;
  bool stdinDone_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    Usage();
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  struct sigaction stop {};
  stop.sa_handler = OnSignal;
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);

  try {
    const text::IconvCodePage gbk("GBK");
    ploversim::SimSession session(gbk);
    session.SetReplyDelay(options->replyDelayMs);
    if (!options->uid.empty()) {
      for (const std::string& line : session.OnRequest("card new " + options->uid, 0)) {
        if (line.rfind("error", 0) == 0) {
          std::fprintf(stderr, "plover-sim: %s\n", line.c_str());
          return 2;
        }
      }
    }
    if (options->noCard) session.reader().TakeCardOff();
    session.SetAnnounce(options->announce);
    simcore::SerialLine line = options->tty.empty()
                                   ? simcore::SerialLine::OpenPty()
                                   : simcore::SerialLine::OpenTty(options->tty, options->baud);
    Emit("pty " + line.far_path());
    Simulator simulator(std::move(line), session, *options);
    return simulator.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plover-sim: %s\n", e.what());
    return 1;
  }
}
