// The notification window every serial, socket and sound control makes as it is created,
// made and dropped on many threads of one process at once, as a browser's apartments do:
// one thread's last window must never take the class away from under another thread's
// window, nor may two threads registering together see each other's half-made class.
#include <stdexcept>

#include "check.h"
#include "win/notify_window.h"
#include "win/unique_handle.h"

namespace ax_check {
namespace {

constexpr int kThreads = 32;
constexpr int kRounds = 20;
constexpr int kWindowsEach = 20;

struct Race {
  HANDLE start;
  LONG refused = 0;
};

// Waits for the start, then makes and drops windows; between the rounds no window of the
// class is left, so each round registers the class anew and takes it away at its end.
DWORD WINAPI MakeAndDropWindows(void* parameter) {
  auto& race = *static_cast<Race*>(parameter);
  WaitForSingleObject(race.start, INFINITE);
  for (int i = 0; i < kWindowsEach; ++i) {
    try {
      win::NotifyWindow window([](UINT, WPARAM, LPARAM) { return false; });
      if (!window.hwnd()) InterlockedIncrement(&race.refused);
    } catch (const std::runtime_error&) {
      InterlockedIncrement(&race.refused);
    }
  }
  return 0;
}

// One round: every thread starts at the same moment.
bool RunRound(Race& race) {
  win::UniqueHandle start(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!start) return false;
  race.start = start.get();
  win::UniqueHandle threads[kThreads];
  bool ran = true;
  for (auto& thread : threads) {
    thread.reset(CreateThread(nullptr, 0, &MakeAndDropWindows, &race, 0, nullptr));
    ran = ran && thread;
  }
  SetEvent(start.get());
  for (auto& thread : threads) {
    if (thread) ran = ran && WaitForSingleObject(thread.get(), 60000) == WAIT_OBJECT_0;
  }
  return ran;
}

}  // namespace

AX_CASE(NotificationWindowsAreMadeOnManyThreadsAtOnce) {
  Race race{};
  for (int round = 0; round < kRounds; ++round) CHECK(RunRound(race));
  CHECK(race.refused == 0);
  // The last window took the class away, so a window made afterwards registers it anew.
  win::NotifyWindow after([](UINT, WPARAM, LPARAM) { return false; });
  CHECK(after.hwnd() != nullptr);
}

}  // namespace ax_check
