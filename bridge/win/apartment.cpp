#include "apartment.h"

#include <ole2.h>

#include <algorithm>
#include <set>
#include <utility>

#include "com_object_host.h"
#include "container/message_box_watch.h"
#include "core/log_record.h"
#include "core/session.h"
#include "wide_text.h"
#include "win/notify_window.h"

namespace devicebridge {
namespace {

// "Work waiting": posted to the apartment's work window.
constexpr UINT kWorkMessage = WM_APP + 1;

struct BoxButtons {
  std::set<int> ids;
  const char* name;
};
// The protocol's names of a message box's button sets.
const BoxButtons kBoxButtons[] = {
    {{IDOK}, "OK"},
    {{IDOK, IDCANCEL}, "OKCancel"},
    {{IDABORT, IDRETRY, IDIGNORE}, "AbortRetryIgnore"},
    {{IDYES, IDNO, IDCANCEL}, "YesNoCancel"},
    {{IDYES, IDNO}, "YesNo"},
    {{IDRETRY, IDCANCEL}, "RetryCancel"},
};

std::string ButtonsName(const std::vector<int>& ids) {
  const std::set<int> shown(ids.begin(), ids.end());
  for (const auto& row : kBoxButtons) {
    if (row.ids == shown) return row.name;
  }
  std::string list;  // a set the protocol has no name for: the buttons one by one
  for (int id : ids) list += container::ButtonName(id);
  return list;
}

// What the apartment's thread holds while it runs: the session, its controls and the
// watch that reports and answers message boxes.
class Inhabitants final : public EventTarget, public container::MessageBoxListener {
 public:
  explicit Inhabitants(const Apartment::Setup& setup)
      : connection_(setup.connection),
        log_(*setup.log),
        host_(*this),
        session_(host_, *setup.out, *setup.controls, setup.limits, setup.connection, *setup.log),
        boxes_(*this) {}

  bridge::Session& session() { return session_; }

  void OnEvent(std::uint32_t handle, const std::string& name,
               const std::vector<bridge::Value>& args) override {
    session_.OnEvent(handle, name, args);
  }

  void OnStepFailed(const std::string& progid, const char* step, HRESULT hr) override {
    try {
      log_.Write(bridge::log::StepFailed(connection_, progid, step, static_cast<std::int32_t>(hr)));
    } catch (...) {
      // A line the log could not take leaves the control as it is.
    }
  }

  // Pressed as a user would to go on: OK, or the first button.
  int OnMessageBox(const container::ShownBox& box) override {
    const bool has_ok = std::find(box.buttons.begin(), box.buttons.end(), IDOK) != box.buttons.end();
    const int answer = has_ok || box.buttons.empty() ? IDOK : box.buttons.front();
    try {
      session_.OnBox(host_.running(), ToUtf8(box.text), ToUtf8(box.caption),
                     ButtonsName(box.buttons), container::ButtonName(answer));
    } catch (...) {
      // The box is still answered; nothing unwinds into the system's dialog code.
    }
    return answer;
  }

 private:
  std::uint64_t connection_;
  bridge::LogSink& log_;
  ComObjectHost host_;
  bridge::Session session_;
  container::MessageBoxWatch boxes_;
};

}  // namespace

Apartment::Apartment(Setup setup) : setup_(std::move(setup)) {}

Apartment::~Apartment() {
  Close();
  if (thread_.joinable()) thread_.join();
}

bool Apartment::Start() {
  thread_ = std::thread([this] { Run(); });
  std::unique_lock<std::mutex> lock(mutex_);
  started_.wait(lock, [this] { return start_answered_; });
  return window_ != nullptr;
}

void Apartment::Post(std::string text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closing_) return;
    queue_.push_back(std::move(text));
  }
  Wake();
}

void Apartment::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closing_) return;
    closing_ = true;
    queue_.clear();
  }
  Wake();
}

void Apartment::Wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A window message, not a thread message: a modal loop inside a call (a message box, a
  // control's wait) dispatches it to the window instead of dropping it, and the window
  // leaves the work for the outer loop.
  if (window_) PostMessageW(window_, kWorkMessage, 0, 0);
}

void Apartment::Run() {
  const HRESULT ole = OleInitialize(nullptr);
  {
    bool busy = false;
    std::unique_ptr<Inhabitants> inhabitants;
    std::unique_ptr<win::NotifyWindow> work;
    if (SUCCEEDED(ole)) {
      try {
        inhabitants = std::make_unique<Inhabitants>(setup_);
        work = std::make_unique<win::NotifyWindow>([&](UINT message, WPARAM, LPARAM) {
          if (message != kWorkMessage) return false;
          if (busy) return true;  // a call is running: its loop comes back here after
          busy = true;
          Drain();
          busy = false;
          return true;
        });
      } catch (...) {
        work.reset();
        inhabitants.reset();
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      window_ = work ? work->hwnd() : nullptr;
      session_ = work ? &inhabitants->session() : nullptr;
      start_answered_ = true;
    }
    started_.notify_all();
    if (work) {
      // Anything posted before the window existed.
      PostMessageW(work->hwnd(), kWorkMessage, 0, 0);
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        bool closing;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          closing = closing_;
        }
        if (closing && !busy) break;
      }
      try {
        inhabitants->session().ReleaseAll();
      } catch (...) {
      }
      std::lock_guard<std::mutex> lock(mutex_);
      window_ = nullptr;
      session_ = nullptr;
    }
    inhabitants.reset();
    work.reset();
  }
  if (SUCCEEDED(ole)) OleUninitialize();
  if (setup_.finished) setup_.finished(this);
}

// Runs the waiting requests one after the other; stops at a close.
void Apartment::Drain() {
  for (;;) {
    std::string text;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closing_ || queue_.empty()) return;
      text = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      session_->OnMessage(text);
    } catch (...) {
      // The session answers every request itself; nothing may end the thread's loop.
    }
    if (setup_.request_done) setup_.request_done();
  }
}

}  // namespace devicebridge
