#pragma once
// Scripted stand-ins for the services of the Harkline core. Each records what the core did
// to it, in order, so a test can compare the whole conversation.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "harkline/core/debug_sink.h"
#include "harkline/core/host_resolver.h"
#include "harkline/core/monitor_events.h"
#include "harkline/core/monitor_socket.h"
#include "harkline/core/wave_out_device.h"

namespace harkline::test {

std::string Hex(const std::string& bytes);
std::string Dotted(const Ipv4Address& address);

class FakeSocket : public MonitorSocket {
 public:
  // What the next Create() does: succeed, fail with nothing open, or fail leaving a
  // socket behind.
  enum class CreateOutcome { kOk, kFail, kFailLeavingOpen };

  bool Create() override;
  bool IsOpen() const override { return open; }
  void Connect(const Ipv4Address& address, uint16_t tcpPort) override;
  void Send(const char* data, std::size_t length) override;
  ReceiveResult Receive(uint8_t* buffer, std::size_t capacity) override;
  void Close() override;

  // Queues what the next Receive() returns.
  void QueueData(const std::vector<uint8_t>& bytes);
  void QueueResult(ReceiveResult::Kind kind, int error = 0);

  CreateOutcome next_create = CreateOutcome::kOk;
  bool open = false;
  std::vector<std::string> calls;      // "create", "connect 1.2.3.4:80", "close" ...
  std::vector<std::string> sent;       // the bytes of every Send
  std::size_t last_capacity = 0;

 private:
  struct Read {
    ReceiveResult::Kind kind;
    std::vector<uint8_t> bytes;
    int error;
  };
  std::deque<Read> reads_;
};

class FakeResolver : public HostResolver {
 public:
  std::optional<Ipv4Address> Resolve(const std::string& hostName) override;
  std::map<std::string, Ipv4Address> names;
  std::vector<std::string> asked;
};

class FakeDebugSink : public DebugSink {
 public:
  void Write(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

class FakeEvents : public MonitorEvents {
 public:
  void OnConnectSvr(int16_t Code) override;
  void OnSvrClose() override;
  std::vector<std::string> fired;  // "OnConnectSvr(0)", "OnSvrClose()"
  // Run inside the event, as a page's handler would.
  std::function<void(int16_t)> on_connect_svr;
  std::function<void()> on_svr_close;
};

// A wave device that keeps the books a real one would: which blocks it is playing from,
// which headers are prepared, which devices are open. It calls nothing back; the test
// delivers the notifications the device would post (see TakeDone). It must outlive
// every block the player made.
class FakeWaveOut : public WaveOutDevice {
 public:
  FakeWaveOut();
  ~FakeWaveOut() override;

  int Open(const WaveFormat& format, WaveHandle& device) override;
  int PrepareHeader(WaveHandle device, AudioBlock& block) override;
  int Write(WaveHandle device, AudioBlock& block) override;
  void UnprepareHeader(WaveHandle device, AudioBlock& block) override;
  void Pause(WaveHandle device) override;
  void Reset(WaveHandle device) override;
  void Close(WaveHandle device) override;

  // Lets the device finish playing its oldest `count` blocks on `device`.
  void Play(WaveHandle device, std::size_t count);
  // Done notifications posted so far and not yet delivered, oldest first.
  std::vector<std::pair<WaveHandle, BlockId>> TakeDone();

  // Error codes for the next call of each kind (0: succeed).
  int next_open_error = 0;
  int next_prepare_error = 0;
  int next_write_error = 0;

  std::vector<std::string> calls;  // "open 1", "prepare 1 #3", "write 1 #3", ...
  std::optional<WaveFormat> last_format;
  // Blocks the device plays from, per device, in queue order, with the bytes they held
  // when written (the device reads them for as long as it plays).
  struct Queued {
    BlockId id;
    const AudioBlock* block;
    std::vector<uint8_t> bytes_at_write;
  };
  std::map<WaveHandle, std::deque<Queued>> queued;
  std::set<WaveHandle> open_devices;
  // Faults the device would suffer: a header freed while the device still plays from its
  // block, a device closed with headers still prepared on it (their per-header resources
  // would leak), a header prepared twice or written unprepared.
  std::vector<std::string> faults;

  // Header bookkeeping, shared with the headers the device makes.
  struct HeaderState;
  std::map<BlockId, HeaderState*> headers;
  bool IsQueued(BlockId id) const;

 private:
  WaveHandle next_handle_ = 0x100;
  std::vector<std::pair<WaveHandle, BlockId>> done_;
};

}  // namespace harkline::test
