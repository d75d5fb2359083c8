#include "serial/win32_comm_port.h"

#include <algorithm>
#include <stdexcept>

#include "serial/comm_errors.h"
#include "serial/win32_comm_setup.h"

namespace serial {
namespace {

constexpr UINT kArrivalMessage = WM_APP + 1;
constexpr DWORD kReceiveBufferSize = 1024;
constexpr DWORD kTransmitBufferSize = 512;

// Closing waits for queued output to leave, for its wire time plus this margin, and for
// no longer than kMaxDrainMs in all; what is still queued then is cancelled.
constexpr DWORD kDrainMarginMs = 100;
constexpr DWORD kMaxDrainMs = 2000;

void ApplyLineSettings(HANDLE device, const Settings& settings) {
  DCB dcb{};
  dcb.DCBlength = sizeof(dcb);
  if (!GetCommState(device, &dcb)) rt::Raise(kErrSetCommStateFailed);
  FillDcb(settings, dcb);
  if (!SetCommState(device, &dcb)) rt::Raise(kErrSetCommStateFailed);
}

}  // namespace

Win32CommPort::Win32CommPort()
    : arrival_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      window_([this](UINT message, WPARAM, LPARAM) { return OnWindowMessage(message); }) {
  if (!arrival_) throw std::runtime_error("cannot create the serial port's arrival event");
}

Win32CommPort::~Win32CommPort() { CloseBeforeDestruction(); }

void Win32CommPort::DeviceOpen(int16_t number, const Settings& settings) {
  win::UniqueHandle device(CreateFileW(DeviceNameOf(number).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
  if (!device) rt::Raise(OpenErrorOf(GetLastError()));

  // Something that is not a comm device (a file or a pipe under that name) has no state.
  DCB probe{};
  probe.DCBlength = sizeof(probe);
  if (!GetCommState(device.get(), &probe)) rt::Raise(kErrPortInvalid);

  // The sizes are a request to the driver; one that keeps its own sizes still works.
  SetupComm(device.get(), kReceiveBufferSize, kTransmitBufferSize);
  ApplyLineSettings(device.get(), settings);

  // All read time-outs zero: a read waits until it has every byte it asked for. Only the
  // watcher reads, asking for one byte it is ready to wait for or for bytes already there.
  COMMTIMEOUTS timeouts{};
  if (!SetCommTimeouts(device.get(), &timeouts)) rt::Raise(kErrSetCommStateFailed);
  // Bytes that came while the port was closed are not part of this session. The output
  // side is left alone: nothing of this session is queued yet, and on a pseudo-terminal
  // (or a line whose driver is still sending) clearing it would throw away what the last
  // session sent before its close and the far end has not read yet.
  PurgeComm(device.get(), PURGE_RXABORT | PURGE_RXCLEAR);

  ResetEvent(arrival_.get());
  watcher_ = std::make_unique<ReceiveWatcher>(device.get(), arrival_.get(), window_.hwnd(),
                                              kArrivalMessage);
  device_ = std::move(device);
}

void Win32CommPort::DeviceClose() noexcept {
  watcher_.reset();
  FinishWrites();
  device_.reset();
  ResetEvent(arrival_.get());
}

void Win32CommPort::DeviceApplySettings(const Settings& settings) {
  ApplyLineSettings(device_.get(), settings);
}

void Win32CommPort::DeviceWrite(const Bytes& bytes) {
  ForgetFinishedWrites();
  auto write = std::make_unique<PendingWrite>();
  write->data = bytes;
  write->done.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!write->done) rt::Raise(kErrWriteError);
  write->overlapped.hEvent = write->done.get();
  if (WriteFile(device_.get(), write->data.data(), static_cast<DWORD>(write->data.size()),
                nullptr, &write->overlapped)) {
    return;  // already handed to the driver
  }
  if (GetLastError() != ERROR_IO_PENDING) rt::Raise(kErrWriteError);
  // The buffer and OVERLAPPED must live until the write is over.
  writes_.push_back(std::move(write));
}

int Win32CommPort::DeviceWaiting() { return watcher_->Waiting(); }

Bytes Win32CommPort::DeviceTake(size_t maxCount) { return watcher_->Take(maxCount); }

bool Win32CommPort::OnWindowMessage(UINT message) {
  if (message != kArrivalMessage) return false;
  if (watcher_) watcher_->MessageHandled();
  ReceiveArrived();
  return true;
}

void Win32CommPort::ForgetFinishedWrites() {
  writes_.remove_if([this](const std::unique_ptr<PendingWrite>& write) {
    if (WaitForSingleObject(write->done.get(), 0) != WAIT_OBJECT_0) return false;
    DWORD sent = 0;
    GetOverlappedResult(device_.get(), &write->overlapped, &sent, FALSE);
    return true;
  });
}

void Win32CommPort::FinishWrites() noexcept {
  if (writes_.empty()) return;
  size_t queued = 0;
  for (const auto& write : writes_) queued += write->data.size();
  // Ten bits a byte on the wire: start, eight data bits, stop.
  const uint32_t baud = std::max<uint32_t>(LineSettings().baudRate, 1);
  const DWORD wireMs = static_cast<DWORD>(std::min<uint64_t>(queued * 10ull * 1000ull / baud,
                                                              kMaxDrainMs));
  const DWORD limit = std::min<DWORD>(wireMs + kDrainMarginMs, kMaxDrainMs);
  const DWORD start = GetTickCount();
  for (const auto& write : writes_) {
    const DWORD spent = GetTickCount() - start;
    WaitForSingleObject(write->done.get(), spent >= limit ? 0 : limit - spent);
  }
  CancelIo(device_.get());
  for (const auto& write : writes_) {
    DWORD sent = 0;
    GetOverlappedResult(device_.get(), &write->overlapped, &sent, TRUE);
  }
  writes_.clear();
}

}  // namespace serial
