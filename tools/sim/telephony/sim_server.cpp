#include "sim_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace telsim {
namespace {

volatile sig_atomic_t g_stop_signal = 0;

void OnStopSignal(int) { g_stop_signal = 1; }

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: poll returns at once
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// A connection's audio backlog beyond which the normal stream waits for the peer.
constexpr std::size_t kMaxBacklog = 64 * 1024;
// Bytes handed to the socket at a time while flooding.
constexpr std::size_t kFloodChunk = 4096;

}  // namespace

struct SimServer::Client {
  int id = 0;
  int fd = -1;
  std::string peer;
  CommandSplitter splitter;
  std::unique_ptr<AudioSource> source;
  bool listening = false;
  Clock::time_point stream_start;
  uint64_t stream_blocks = 0;  // normal blocks since stream_start
  std::vector<uint8_t> backlog;
  std::size_t backlog_pos = 0;
  uint64_t audio_sent = 0;
  bool closed = false;
};

SimServer::SimServer(Options options) : options_(std::move(options)) {
  if (!options_.raw_file.empty()) {
    auto bytes = LoadRawFile(options_.raw_file);
    make_source_ = [bytes] { return std::make_unique<LoopSource>(bytes); };
  } else {
    const double hz = options_.tone_hz;
    const int amplitude = options_.amplitude;
    make_source_ = [hz, amplitude] { return std::make_unique<ToneSource>(hz, amplitude); };
  }
  if (!options_.log_path.empty()) {
    log_file_ = std::fopen(options_.log_path.c_str(), "w");
    if (log_file_ == nullptr) throw std::runtime_error("cannot write " + options_.log_path);
  }
  if (!options_.save_path.empty()) {
    save_file_ = std::fopen(options_.save_path.c_str(), "wb");
    if (save_file_ == nullptr) throw std::runtime_error("cannot write " + options_.save_path);
  }
  start_ = Clock::now();
  deadline_ = start_ + std::chrono::milliseconds(static_cast<long long>(options_.max_seconds * 1000));
}

SimServer::~SimServer() {
  for (auto& client : clients_) {
    if (client->fd >= 0) close(client->fd);
  }
  if (listen_fd_ >= 0) close(listen_fd_);
  if (log_file_ != nullptr) std::fclose(log_file_);
  if (save_file_ != nullptr) std::fclose(save_file_);
}

uint16_t SimServer::Listen() {
  listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (listen_fd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  const int on = 1;
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never anything but 127.0.0.1
  address.sin_port = htons(options_.port);
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listen_fd_, 8) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(options_.port) + ": " +
                             std::strerror(errno));
  }
  socklen_t length = sizeof address;
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
  SetNonBlocking(listen_fd_);
  const uint16_t port = ntohs(address.sin_port);

  const std::string first = "listening " + std::to_string(port);
  std::printf("%s\n", first.c_str());
  std::fflush(stdout);
  if (log_file_ != nullptr) {
    std::fprintf(log_file_, "%s\n", first.c_str());
    std::fflush(log_file_);
  }
  return port;
}

double SimServer::Elapsed() const {
  return std::chrono::duration<double>(Clock::now() - start_).count();
}

void SimServer::Log(const std::string& line) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%.3f ", Elapsed());
  if (!options_.quiet) {
    std::printf("%s%s\n", stamp, line.c_str());
    std::fflush(stdout);
  }
  if (log_file_ != nullptr) {
    std::fprintf(log_file_, "%s%s\n", stamp, line.c_str());
    std::fflush(log_file_);
  }
}

int SimServer::Run() {
  InstallSignalHandlers();
  stdin_open_ = options_.read_stdin;
  StartTrigger(Trigger::kStart);

  std::vector<pollfd> fds;
  while (!quit_) {
    if (g_stop_signal) {
      exit_reason_ = "signal";
      break;
    }
    Clock::time_point now = Clock::now();
    if (now >= deadline_) {
      exit_reason_ = "max-time";
      break;
    }

    fds.clear();
    fds.push_back({listen_fd_, POLLIN, 0});
    if (stdin_open_) fds.push_back({STDIN_FILENO, POLLIN, 0});
    const std::size_t first_client = fds.size();
    for (const auto& client : clients_) {
      short events = POLLIN;
      if (client->backlog_pos < client->backlog.size() || flooding_) events |= POLLOUT;
      fds.push_back({client->fd, events, 0});
    }

    const int ready = poll(fds.data(), fds.size(), PollTimeout(now));
    if (ready < 0 && errno != EINTR) {
      Log(std::string("error poll: ") + std::strerror(errno));
      exit_reason_ = "error";
      break;
    }
    if (ready > 0) {
      if (fds[0].revents & POLLIN) Accept();
      if (stdin_open_ && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) HandleStdin();
      const std::size_t polled = fds.size() - first_client;
      for (std::size_t i = 0; i < polled && i < clients_.size(); ++i) {
        Client& client = *clients_[i];
        const short revents = fds[first_client + i].revents;
        if (client.closed || client.fd != fds[first_client + i].fd) continue;
        if (revents & (POLLIN | POLLHUP | POLLERR)) ReadClient(client);
        if (!client.closed && (revents & POLLOUT)) Flush(client);
      }
    }

    now = Clock::now();
    for (std::size_t i = 0; i < timers_.size();) {
      if (timers_[i].due <= now) {
        const Action action = timers_[i].action;
        timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(i));
        Log("scheduled " + Describe(action));
        Perform(action);
      } else {
        ++i;
      }
    }
    PumpAudio(Clock::now());
    RemoveClosed();
    if (save_file_ != nullptr) std::fflush(save_file_);
  }
  Log(std::string("exit ") + exit_reason_);
  return exit_reason_ == std::string("error") ? 1 : 0;
}

int SimServer::PollTimeout(Clock::time_point now) const {
  Clock::time_point wake = deadline_;
  for (const Timer& t : timers_) wake = std::min(wake, t.due);
  if (flooding_) wake = std::min(wake, flood_until_);
  if (paused_) {
    wake = std::min(wake, pause_until_);
  } else if (!flooding_) {
    for (const auto& client : clients_) {
      if (client->listening) wake = std::min(wake, NextBlockDue(*client));
    }
  }
  if (wake <= now) return 0;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1;
  return static_cast<int>(std::min<long long>(ms, 1000));
}

void SimServer::Accept() {
  for (;;) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = accept(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length);
    if (fd < 0) return;
    SetNonBlocking(fd);
    auto client = std::make_unique<Client>();
    client->id = next_client_id_++;
    client->fd = fd;
    char ip[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
    client->peer = std::string(ip) + ":" + std::to_string(ntohs(peer.sin_port));
    client->source = make_source_();
    Log("connect " + std::to_string(client->id) + " " + client->peer);
    clients_.push_back(std::move(client));
    StartTrigger(Trigger::kConnect);
  }
}

void SimServer::ReadClient(Client& client) {
  uint8_t buffer[4096];
  const ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
  if (n > 0) {
    for (const Command& command : client.splitter.Feed(buffer, static_cast<std::size_t>(n))) {
      OnCommand(client, command);
      if (client.closed) return;
    }
    return;
  }
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  const std::vector<uint8_t>& rest = client.splitter.pending();
  if (!rest.empty()) {
    Log("incomplete " + std::to_string(client.id) + " " + HexBytes(rest.data(), rest.size()));
  }
  if (n == 0) {
    Drop(client, "peer-closed", false);
  } else {
    Drop(client, errno == ECONNRESET ? "peer-reset" : "recv-error", false);
  }
}

void SimServer::OnCommand(Client& client, const Command& command) {
  Log("cmd " + std::to_string(client.id) + " " + DescribeCommand(command));
  switch (KindOf(command)) {
    case CommandKind::kListenTele:
      if (!client.listening) {
        client.listening = true;
        client.stream_start = Clock::now();
        client.stream_blocks = 0;
        Log("stream " + std::to_string(client.id) + " start");
      }
      StartTrigger(Trigger::kListen);
      break;
    case CommandKind::kListenStop:
      if (client.listening) {
        client.listening = false;
        Log("stream " + std::to_string(client.id) + " stop sent=" + std::to_string(client.audio_sent));
      }
      break;
    default:
      break;
  }
}

void SimServer::StartTrigger(Trigger trigger) {
  bool& done = triggered_[static_cast<int>(trigger)];
  if (done) return;
  done = true;
  const Clock::time_point now = Clock::now();
  for (const ScheduledAction& s : options_.schedule) {
    if (s.trigger == trigger) timers_.push_back({now + std::chrono::milliseconds(s.delay_ms), s.action});
  }
}

void SimServer::Perform(const Action& action) {
  const Clock::time_point now = Clock::now();
  switch (action.kind) {
    case Action::Kind::kClose:
    case Action::Kind::kReset: {
      const bool reset = action.kind == Action::Kind::kReset;
      int matched = 0;
      for (auto& client : clients_) {
        if (client->closed || (action.value != 0 && client->id != action.value)) continue;
        ++matched;
        Drop(*client, reset ? "reset" : "close", reset);
      }
      if (matched == 0) Log(std::string(reset ? "reset" : "close") + " none");
      break;
    }
    case Action::Kind::kFlood:
      flooding_ = true;
      flood_until_ = now + std::chrono::milliseconds(action.value);
      flood_bytes_ = 0;
      Log("flood " + std::to_string(action.value) + "ms");
      break;
    case Action::Kind::kPause:
      paused_ = true;
      pause_until_ = now + std::chrono::milliseconds(action.value);
      Log("pause " + std::to_string(action.value) + "ms");
      break;
    case Action::Kind::kPartial:
      for (auto& client : clients_) {
        if (client->closed) continue;
        Queue(*client, static_cast<std::size_t>(action.value));
        Log("partial " + std::to_string(client->id) + " " + std::to_string(action.value));
        Flush(*client);
      }
      break;
    case Action::Kind::kBlock:
      options_.block = static_cast<std::size_t>(action.value);
      RebaseStreams(now);
      Log("block " + std::to_string(action.value));
      break;
    case Action::Kind::kStatus:
      Log("status clients=" + std::to_string(clients_.size()) + (flooding_ ? " flooding" : "") +
          (paused_ ? " paused" : "") + " block=" + std::to_string(options_.block));
      for (const auto& client : clients_) {
        Log("status " + std::to_string(client->id) + " " + client->peer +
            (client->listening ? " listening" : " idle") + " sent=" + std::to_string(client->audio_sent) +
            " backlog=" + std::to_string(client->backlog.size() - client->backlog_pos));
      }
      break;
    case Action::Kind::kQuit:
      quit_ = true;
      exit_reason_ = "quit";
      break;
  }
}

void SimServer::HandleStdin() {
  char buffer[1024];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) {
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    stdin_open_ = false;  // no more commands; run on until the maximum time or a signal
    return;
  }
  stdin_buffer_.append(buffer, static_cast<std::size_t>(n));
  std::size_t newline;
  while ((newline = stdin_buffer_.find('\n')) != std::string::npos) {
    const std::string line = stdin_buffer_.substr(0, newline);
    stdin_buffer_.erase(0, newline + 1);
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string error;
    const auto action = ParseAction(line, error);
    if (!action) {
      Log("error " + error);
      continue;
    }
    Perform(*action);
    if (quit_) return;
  }
  if (stdin_buffer_.size() > 4096) stdin_buffer_.clear();  // not a control line
}

void SimServer::Drop(Client& client, const char* why, bool reset) {
  if (client.closed) return;
  if (reset) {
    linger hard{1, 0};  // close with RST instead of FIN
    setsockopt(client.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  } else {
    // What the socket takes of the backlog still goes out before the end of the stream.
    Flush(client);
    if (client.closed) return;  // the flush found the connection broken and dropped it
  }
  Log(std::string(why) + " " + std::to_string(client.id) + " sent=" + std::to_string(client.audio_sent));
  close(client.fd);
  client.fd = -1;
  client.closed = true;
  client.listening = false;
}

void SimServer::Queue(Client& client, std::size_t count) {
  const std::size_t old = client.backlog.size();
  client.backlog.resize(old + count);
  client.source->Fill(client.backlog.data() + old, count);
}

// Sends what the socket takes now. False when nothing more can go (would block, or the
// connection failed and was dropped).
bool SimServer::Flush(Client& client) {
  while (client.backlog_pos < client.backlog.size()) {
    const ssize_t n = send(client.fd, client.backlog.data() + client.backlog_pos,
                           client.backlog.size() - client.backlog_pos, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      if (save_file_ != nullptr) std::fwrite(client.backlog.data() + client.backlog_pos, 1, static_cast<std::size_t>(n), save_file_);
      client.backlog_pos += static_cast<std::size_t>(n);
      client.audio_sent += static_cast<uint64_t>(n);
      if (flooding_) flood_bytes_ += static_cast<uint64_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
    Drop(client, errno == ECONNRESET || errno == EPIPE ? "peer-reset" : "send-error", false);
    return false;
  }
  client.backlog.clear();
  client.backlog_pos = 0;
  return true;
}

void SimServer::PumpAudio(Clock::time_point now) {
  if (flooding_ && now >= flood_until_) {
    flooding_ = false;
    Log("flood-end sent=" + std::to_string(flood_bytes_));
    RebaseStreams(now);
  }
  if (paused_ && now >= pause_until_) {
    paused_ = false;
    Log("pause-end");
    RebaseStreams(now);  // no catching up on the silence
  }
  if (flooding_) {
    for (auto& client : clients_) {
      if (client->closed) continue;
      // Keep the socket full: a new chunk whenever the last one has gone.
      for (int round = 0; round < 64 && !client->closed; ++round) {
        if (client->backlog_pos < client->backlog.size()) break;
        Queue(*client, kFloodChunk);
        if (!Flush(*client)) break;
      }
    }
    return;
  }
  if (paused_) return;
  for (auto& client : clients_) {
    if (client->closed || !client->listening) continue;
    while (NextBlockDue(*client) <= now) {
      ++client->stream_blocks;
      // A peer that does not read gets no backlog beyond a limit: those blocks are skipped.
      if (client->backlog.size() - client->backlog_pos < kMaxBacklog) Queue(*client, options_.block);
    }
    Flush(*client);
  }
}

SimServer::Clock::time_point SimServer::NextBlockDue(const Client& client) const {
  // Block k of a stream is due k blocks' worth of playing time after the stream began.
  const long long ns_per_byte = 1000000000LL / kSampleRate;
  const auto offset = std::chrono::nanoseconds(ns_per_byte * static_cast<long long>(options_.block) *
                                               static_cast<long long>(client.stream_blocks));
  return client.stream_start + std::chrono::duration_cast<Clock::duration>(offset);
}

void SimServer::RebaseStreams(Clock::time_point now) {
  for (auto& client : clients_) {
    client->stream_start = now;
    client->stream_blocks = 0;
  }
}

void SimServer::RemoveClosed() {
  clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [](const auto& c) { return c->closed; }),
                 clients_.end());
}

}  // namespace telsim
