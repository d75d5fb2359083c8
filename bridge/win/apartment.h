#pragma once
// One connection's single-threaded apartment: a thread of its own with OLE initialised,
// a real message loop, the connection's session and its controls. Requests are queued
// from the network thread and run one at a time, in order, when the thread's loop gets
// to them (never inside a call that is still running, even when that call dispatches
// messages while it waits).
#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "core/control_list.h"
#include "core/limits.h"
#include "core/log_sink.h"
#include "core/outbox.h"

namespace bridge {
class Session;
}

namespace devicebridge {

class Apartment {
 public:
  struct Setup {
    std::uint64_t connection = 0;
    std::shared_ptr<bridge::Outbox> out;  // called on the apartment's thread
    const bridge::ControlList* controls = nullptr;
    bridge::Limits limits;
    bridge::LogSink* log = nullptr;
    std::function<void()> request_done;  // after each request, on the apartment's thread
    // The last thing the thread does, after OleUninitialize: the owner may now join it.
    std::function<void(Apartment*)> finished;
  };

  explicit Apartment(Setup setup);
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
  // Asks the thread to end (as Close does) and waits for it.
  ~Apartment();

  // Starts the thread; false when it could not start its loop (OLE or its window).
  bool Start();
  // A request for the session, queued behind the others.
  void Post(std::string text);
  // The page went away: requests not yet run are dropped, the controls are released when
  // the running call returns, then the thread ends.
  void Close();

 private:
  void Run();
  void Drain();
  void Wake();

  Setup setup_;
  std::mutex mutex_;
  std::condition_variable started_;
  bool start_answered_ = false;
  HWND window_ = nullptr;  // the work window, while the thread runs
  bridge::Session* session_ = nullptr;  // used on the apartment's thread only
  std::deque<std::string> queue_;
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace devicebridge
