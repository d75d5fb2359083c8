#include "fake_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "text/runtime_error.h"
#include "serial/comm_errors.h"

namespace plover::test {
namespace {

// Polls at one instant beyond this mean the code under test spins instead of sleeping.
constexpr int kMaxPollsPerInstant = 1000;

bool IsKnownSettings(const std::string& settings) {
  static const char* const kRates[] = {"1200", "2400", "4800", "9600", "19200", "38400",
                                       "57600", "115200"};
  for (const char* rate : kRates)
    if (settings == std::string(rate) + ",N,8,1") return true;
  return false;
}

}  // namespace

FakeWorld::FakeWorld(uint32_t baseMs) : base_(baseMs), now_(baseMs) {}

void FakeWorld::OpenAsPolling() {
  SetCommPort(1);
  SetSettings("9600,N,8,1");
  SetInputMode(serial::kInputModeBinary);
  SetRThreshold(0);
  SetPortOpen(true);
}

void FakeWorld::OpenAsEvent() {
  OpenAsPolling();
  SetRThreshold(8);
}

void FakeWorld::ArriveAt(uint32_t offsetMs, const Bytes& bytes) {
  future_.push_back({offsetMs, bytes, nullptr});
  ApplyDue();
}

void FakeWorld::PostAt(uint32_t offsetMs, std::function<void()> message) {
  future_.push_back({offsetMs, {}, std::move(message)});
  ApplyDue();
}

void FakeWorld::PostNotification(int16_t commEvent) {
  queued_.push_back([this, commEvent] {
    commEvent_ = commEvent;
    NotifyComm();
    commEvent_ = serial::kEvNone;
  });
}

void FakeWorld::SetCommPort(int16_t number) {
  if (open_) rt::Raise(serial::kErrPortOpen);
  portNumber_ = number;
}

void FakeWorld::SetSettings(const std::string& settings) {
  if (!IsKnownSettings(settings)) rt::Raise(serial::kErrInvalidPropertyValue);
  settings_ = settings;
}

void FakeWorld::SetPortOpen(bool open) {
  if (open == open_) {
    if (open) rt::Raise(serial::kErrPortAlreadyOpen);
    return;
  }
  if (open) {
    if (portNumber_ < 1 || portNumber_ > 255) rt::Raise(serial::kErrPortInvalid);
    if (busy_.count(portNumber_)) rt::Raise(serial::kErrDeviceBusy);
    ++openCount_;
  }
  open_ = open;
}

void FakeWorld::RequireOpen() const {
  if (!open_) rt::Raise(serial::kErrPortNotOpen);
}

void FakeWorld::Output(const Bytes& bytes) {
  RequireOpen();
  sent_.push_back(bytes);
  sentAt_.push_back(Elapsed());
}

int FakeWorld::InBufferCount() {
  RequireOpen();
  if (++pollsThisInstant_ > kMaxPollsPerInstant) {
    ADD_FAILURE() << "the wait polls without sleeping at " << Elapsed() << " ms";
    throw std::logic_error("spinning wait");
  }
  return static_cast<int>(buffer_.size());
}

Bytes FakeWorld::Input() {
  RequireOpen();
  ++inputCalls_;
  size_t n = buffer_.size();
  if (inputLen_ > 0) n = std::min(n, static_cast<size_t>(inputLen_));
  Bytes taken(buffer_.begin(), buffer_.begin() + static_cast<long>(n));
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(n));
  return taken;
}

void FakeWorld::DispatchPending() {
  ++dispatches_;
  if (++pollsThisInstant_ > kMaxPollsPerInstant) {
    ADD_FAILURE() << "dispatches without sleeping at " << Elapsed() << " ms";
    throw std::logic_error("spinning wait");
  }
  std::vector<std::function<void()>> batch;
  batch.swap(queued_);
  for (auto& message : batch) message();
}

void FakeWorld::Idle(uint32_t maxMs) {
  EXPECT_GT(maxMs, 0u) << "Idle(0) cannot sleep";
  if (!queued_.empty()) return;  // a posted message wakes the thread at once
  const uint64_t target = static_cast<uint64_t>(Elapsed()) + maxMs;
  uint64_t next = target;
  for (const Happening& h : future_) next = std::min<uint64_t>(next, h.offset);
  AdvanceTo(static_cast<uint32_t>(std::max<uint64_t>(next, Elapsed())));
}

void FakeWorld::AdvanceTo(uint32_t offset) {
  if (offset != Elapsed()) pollsThisInstant_ = 0;
  now_ = base_ + offset;  // wraps like the real counter
  ApplyDue();
}

void FakeWorld::ApplyDue() {
  std::vector<Happening> later;
  for (Happening& h : future_) {
    if (h.offset > Elapsed()) {
      later.push_back(std::move(h));
    } else if (h.message) {
      queued_.push_back(std::move(h.message));
    } else {
      Deliver(h.bytes);
    }
  }
  future_.swap(later);
}

void FakeWorld::Deliver(const Bytes& bytes) {
  if (!open_) return;  // a closed port hears nothing
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  // Event mode: one receive notification is posted once the threshold is reached.
  if (threshold_ > 0 && static_cast<int>(buffer_.size()) >= threshold_ && !receivePosted_) {
    receivePosted_ = true;
    queued_.push_back([this] {
      receivePosted_ = false;
      if (static_cast<int>(buffer_.size()) < threshold_) return;
      commEvent_ = serial::kEvReceive;
      NotifyComm();
      commEvent_ = serial::kEvNone;
    });
  }
}

}  // namespace plover::test
