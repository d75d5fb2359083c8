#include "serial/win32_receive_watcher.h"

#include <process.h>

#include <algorithm>

#include "serial/comm_errors.h"

namespace serial {
namespace {

// After a failed read (the device went away, or a purge aborted it) the watcher tries
// again after this pause instead of spinning on the failure.
constexpr DWORD kRetryPauseMs = 50;

// Holds an SRW lock for one scope: shared to look at the buffer, exclusive to change it.
template <auto Acquire, auto Release>
class ScopedLock {
 public:
  explicit ScopedLock(SRWLOCK& lock) : lock_(lock) { Acquire(&lock_); }
  ~ScopedLock() { Release(&lock_); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  SRWLOCK& lock_;
};

using SharedLock = ScopedLock<AcquireSRWLockShared, ReleaseSRWLockShared>;
using ExclusiveLock = ScopedLock<AcquireSRWLockExclusive, ReleaseSRWLockExclusive>;

}  // namespace

ReceiveWatcher::ReceiveWatcher(HANDLE device, HANDLE arrivalEvent, HWND window, UINT message)
    : device_(device),
      arrivalEvent_(arrivalEvent),
      window_(window),
      message_(message),
      stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      room_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      readDone_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (!stop_ || !room_ || !readDone_) rt::Raise(kErrNoOpen);
  buffer_.reserve(kCapacity);
  thread_.reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadMain, this, 0, nullptr)));
  if (!thread_) rt::Raise(kErrNoOpen);
}

ReceiveWatcher::~ReceiveWatcher() {
  SetEvent(stop_.get());
  WaitForSingleObject(thread_.get(), INFINITE);
}

int ReceiveWatcher::Waiting() const {
  SharedLock lock(lock_);
  return static_cast<int>(buffer_.size());
}

Bytes ReceiveWatcher::Take(size_t maxCount) {
  Bytes taken;
  {
    ExclusiveLock lock(lock_);
    const size_t n = (maxCount == 0) ? buffer_.size() : std::min(maxCount, buffer_.size());
    taken.assign(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(n));
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(n));
  }
  if (!taken.empty()) SetEvent(room_.get());
  return taken;
}

void ReceiveWatcher::MessageHandled() { InterlockedExchange(&messagePosted_, 0); }

unsigned __stdcall ReceiveWatcher::ThreadMain(void* self) {
  static_cast<ReceiveWatcher*>(self)->Run();
  return 0;
}

size_t ReceiveWatcher::Room() const {
  SharedLock lock(lock_);
  return kCapacity - buffer_.size();
}

bool ReceiveWatcher::WaitForRoom() {
  const HANDLE handles[] = {stop_.get(), room_.get()};
  while (Room() == 0) {
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return false;
  }
  return true;
}

bool ReceiveWatcher::Pause() { return WaitForSingleObject(stop_.get(), kRetryPauseMs) == WAIT_TIMEOUT; }

ReceiveWatcher::ReadOutcome ReceiveWatcher::Read(uint8_t* into, DWORD count, DWORD& got) {
  got = 0;
  OVERLAPPED overlapped{};
  overlapped.hEvent = readDone_.get();
  if (!ReadFile(device_, into, count, nullptr, &overlapped)) {
    if (GetLastError() != ERROR_IO_PENDING) return ReadOutcome::kFailed;
    const HANDLE handles[] = {stop_.get(), readDone_.get()};
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
      // The read must be over before `overlapped` and the buffer go out of scope.
      CancelIo(device_);
      GetOverlappedResult(device_, &overlapped, &got, TRUE);
      return ReadOutcome::kStopped;
    }
  }
  return GetOverlappedResult(device_, &overlapped, &got, FALSE) ? ReadOutcome::kDone
                                                                : ReadOutcome::kFailed;
}

void ReceiveWatcher::Run() {
  for (;;) {
    if (!WaitForRoom()) return;
    // Wait for the first byte, then take whatever came with it in one more read: those
    // bytes are already there, so that read does not wait.
    Bytes chunk(1);
    DWORD got = 0;
    ReadOutcome outcome = Read(chunk.data(), 1, got);
    if (outcome == ReadOutcome::kStopped) return;
    if (outcome == ReadOutcome::kFailed || got == 0) {
      if (!Pause()) return;
      continue;
    }
    COMSTAT status{};
    DWORD errors = 0;
    if (ClearCommError(device_, &errors, &status) && status.cbInQue > 0) {
      const DWORD more = static_cast<DWORD>(std::min<size_t>(status.cbInQue, Room() - 1));
      if (more > 0) {
        chunk.resize(1 + more);
        outcome = Read(chunk.data() + 1, more, got);
        if (outcome == ReadOutcome::kStopped) return;
        chunk.resize(1 + (outcome == ReadOutcome::kDone ? got : 0));
      }
    }
    Deliver(chunk);
  }
}

void ReceiveWatcher::Deliver(const Bytes& chunk) {
  {
    ExclusiveLock lock(lock_);
    buffer_.insert(buffer_.end(), chunk.begin(), chunk.end());
  }
  // The notification is posted before a waiting command is woken, so the command's next
  // dispatch already finds it: in event mode the receive handler gets the first look at
  // a reply, as it does with a port whose notifications are window messages.
  if (InterlockedExchange(&messagePosted_, 1) == 0 && !PostMessageW(window_, message_, 0, 0)) {
    // The queue is full; let the next arrival try again.
    InterlockedExchange(&messagePosted_, 0);
  }
  SetEvent(arrivalEvent_);
}

}  // namespace serial
