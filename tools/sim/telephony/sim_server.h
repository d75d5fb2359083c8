#pragma once
// The telephony server simulator: accepts TCP connections on 127.0.0.1, logs every
// 8-byte command, streams A-law at 8000 bytes a second to each connection between its
// start- and stop-listening commands, and performs the actions of control_line.h when
// told on stdin or when their scheduled time comes. Single-threaded: one poll loop.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio_source.h"
#include "command_log.h"
#include "control_line.h"

namespace telsim {

struct Options {
  uint16_t port = 0;                  // 0: any free port
  std::size_t block = 160;            // bytes of one normal block (20 ms)
  double tone_hz = 1000.0;
  int amplitude = 8000;
  std::string raw_file;               // raw A-law to stream instead of the tone
  std::string save_path;              // every audio byte sent, in order
  std::string log_path;               // the log lines, also written here
  bool quiet = false;                 // no log lines on stdout (the first line still)
  double max_seconds = 300.0;         // the simulator stops by itself after this
  bool read_stdin = true;
  std::vector<ScheduledAction> schedule;
};

class SimServer {
 public:
  explicit SimServer(Options options);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // Binds and listens; throws std::runtime_error on failure. Returns the port.
  uint16_t Listen();
  // Runs until quit, a signal, or the maximum run time. Returns the exit status.
  int Run();

 private:
  using Clock = std::chrono::steady_clock;
  struct Client;
  struct Timer {
    Clock::time_point due;
    Action action;
  };

  void Log(const std::string& line);
  double Elapsed() const;
  void Accept();
  void ReadClient(Client& client);
  void OnCommand(Client& client, const Command& command);
  void StartTrigger(Trigger trigger);
  void Perform(const Action& action);
  void HandleStdin();
  void Drop(Client& client, const char* why, bool reset);
  void Queue(Client& client, std::size_t count);
  bool Flush(Client& client);
  void PumpAudio(Clock::time_point now);
  void RebaseStreams(Clock::time_point now);
  Clock::time_point NextBlockDue(const Client& client) const;
  int PollTimeout(Clock::time_point now) const;
  void RemoveClosed();

  Options options_;
  SourceFactory make_source_;
  Clock::time_point start_;
  Clock::time_point deadline_;
  int listen_fd_ = -1;
  FILE* log_file_ = nullptr;
  FILE* save_file_ = nullptr;
  std::vector<std::unique_ptr<Client>> clients_;
  int next_client_id_ = 1;
  std::vector<Timer> timers_;
  bool triggered_[3] = {false, false, false};
  bool flooding_ = false;
  Clock::time_point flood_until_;
  uint64_t flood_bytes_ = 0;
  bool paused_ = false;
  Clock::time_point pause_until_;
  bool stdin_open_ = true;
  std::string stdin_buffer_;
  bool quit_ = false;
  const char* exit_reason_ = "quit";
};

}  // namespace telsim
