#include "fakes.h"

#include "text/hex.h"

namespace harkline::test {

std::string Hex(const std::string& bytes) { return text::HexPairs(bytes.begin(), bytes.end()); }

std::string Dotted(const Ipv4Address& address) {
  return std::to_string(address.octets[0]) + "." + std::to_string(address.octets[1]) + "." +
         std::to_string(address.octets[2]) + "." + std::to_string(address.octets[3]);
}

bool FakeSocket::Create() {
  calls.push_back("create");
  switch (next_create) {
    case CreateOutcome::kOk:
      open = true;
      return true;
    case CreateOutcome::kFail:
      return false;
    case CreateOutcome::kFailLeavingOpen:
      open = true;
      return false;
  }
  return false;
}

void FakeSocket::Connect(const Ipv4Address& address, uint16_t tcpPort) {
  calls.push_back("connect " + Dotted(address) + ":" + std::to_string(tcpPort));
}

void FakeSocket::Send(const char* data, std::size_t length) {
  calls.push_back("send");
  sent.emplace_back(data, length);
}

ReceiveResult FakeSocket::Receive(uint8_t* buffer, std::size_t capacity) {
  calls.push_back("receive");
  last_capacity = capacity;
  ReceiveResult result;
  if (reads_.empty()) {
    result.kind = ReceiveResult::Kind::kWouldBlock;
    return result;
  }
  Read read = std::move(reads_.front());
  reads_.pop_front();
  result.kind = read.kind;
  result.error = read.error;
  if (read.kind == ReceiveResult::Kind::kData) {
    result.count = read.bytes.size() < capacity ? read.bytes.size() : capacity;
    for (std::size_t i = 0; i < result.count; ++i) buffer[i] = read.bytes[i];
  }
  return result;
}

void FakeSocket::Close() {
  calls.push_back("close");
  open = false;
}

void FakeSocket::QueueData(const std::vector<uint8_t>& bytes) {
  reads_.push_back({ReceiveResult::Kind::kData, bytes, 0});
}

void FakeSocket::QueueResult(ReceiveResult::Kind kind, int error) { reads_.push_back({kind, {}, error}); }

std::optional<Ipv4Address> FakeResolver::Resolve(const std::string& hostName) {
  asked.push_back(hostName);
  const auto found = names.find(hostName);
  if (found == names.end()) return std::nullopt;
  return found->second;
}

void FakeEvents::OnConnectSvr(int16_t Code) {
  fired.push_back("OnConnectSvr(" + std::to_string(Code) + ")");
  if (on_connect_svr) on_connect_svr(Code);
}

void FakeEvents::OnSvrClose() {
  fired.push_back("OnSvrClose()");
  if (on_svr_close) on_svr_close();
}

struct FakeWaveOut::HeaderState : BlockHeader {
  HeaderState(FakeWaveOut& owner, BlockId id) : owner(owner), id(id) { owner.headers[id] = this; }
  ~HeaderState() override {
    if (owner.IsQueued(id)) owner.faults.push_back("header #" + std::to_string(id) + " freed while queued");
    owner.headers.erase(id);
  }
  FakeWaveOut& owner;
  BlockId id;
  WaveHandle prepared_on = kNoWaveOut;
};

FakeWaveOut::FakeWaveOut() = default;
FakeWaveOut::~FakeWaveOut() = default;

bool FakeWaveOut::IsQueued(BlockId id) const {
  for (const auto& [device, blocks] : queued) {
    for (const auto& entry : blocks) {
      if (entry.id == id) return true;
    }
  }
  return false;
}

int FakeWaveOut::Open(const WaveFormat& format, WaveHandle& device) {
  last_format = format;
  if (next_open_error != 0) {
    const int error = next_open_error;
    next_open_error = 0;
    calls.push_back("open failed " + std::to_string(error));
    device = 0xBAD;  // a real device may leave rubbish in the handle on failure
    return error;
  }
  device = next_handle_++;
  open_devices.insert(device);
  calls.push_back("open " + std::to_string(device));
  return 0;
}

int FakeWaveOut::PrepareHeader(WaveHandle device, AudioBlock& block) {
  calls.push_back("prepare " + std::to_string(device) + " #" + std::to_string(block.id));
  if (next_prepare_error != 0) {
    const int error = next_prepare_error;
    next_prepare_error = 0;
    return error;
  }
  if (block.header) faults.push_back("block #" + std::to_string(block.id) + " prepared twice");
  auto header = std::make_unique<HeaderState>(*this, block.id);
  header->prepared_on = device;
  block.header = std::move(header);
  return 0;
}

int FakeWaveOut::Write(WaveHandle device, AudioBlock& block) {
  calls.push_back("write " + std::to_string(device) + " #" + std::to_string(block.id));
  if (next_write_error != 0) {
    const int error = next_write_error;
    next_write_error = 0;
    return error;
  }
  const auto* header = static_cast<const HeaderState*>(block.header.get());
  if (header == nullptr || header->prepared_on != device) {
    faults.push_back("block #" + std::to_string(block.id) + " written unprepared");
  }
  queued[device].push_back({block.id, &block, block.bytes});
  return 0;
}

void FakeWaveOut::UnprepareHeader(WaveHandle device, AudioBlock& block) {
  calls.push_back("unprepare " + std::to_string(device) + " #" + std::to_string(block.id));
  auto* header = static_cast<HeaderState*>(block.header.get());
  // Like the real device: no effect on a closed device, or on a block still queued.
  if (header == nullptr || open_devices.count(device) == 0 || IsQueued(block.id)) return;
  if (header->prepared_on == device) header->prepared_on = kNoWaveOut;
}

void FakeWaveOut::Pause(WaveHandle device) { calls.push_back("pause " + std::to_string(device)); }

void FakeWaveOut::Reset(WaveHandle device) {
  calls.push_back("reset " + std::to_string(device));
  Play(device, queued[device].size());
}

void FakeWaveOut::Close(WaveHandle device) {
  calls.push_back("close " + std::to_string(device));
  for (const auto& [id, header] : headers) {
    if (header != nullptr && header->prepared_on == device) {
      faults.push_back("device closed with header #" + std::to_string(id) + " prepared");
    }
  }
  open_devices.erase(device);
}

void FakeWaveOut::Play(WaveHandle device, std::size_t count) {
  auto& blocks = queued[device];
  for (std::size_t i = 0; i < count && !blocks.empty(); ++i) {
    const Queued& front = blocks.front();
    // A freed block was reported as a fault when its header went; never read it.
    if (headers.count(front.id) != 0 && front.block->bytes != front.bytes_at_write) {
      faults.push_back("block #" + std::to_string(front.id) + " changed while queued");
    }
    done_.emplace_back(device, front.id);
    blocks.pop_front();
  }
}

std::vector<std::pair<WaveHandle, BlockId>> FakeWaveOut::TakeDone() {
  std::vector<std::pair<WaveHandle, BlockId>> taken;
  taken.swap(done_);
  return taken;
}

}  // namespace harkline::test
