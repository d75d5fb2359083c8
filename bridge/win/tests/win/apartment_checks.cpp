// A page's apartment with its real session and host, against the container host's probe
// control (registered by the driver): requests in order, by-reference values, errors,
// properties, boxes of every button set answered, events during a call and from the
// apartment's own message loop, release when the page goes.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apartment.h"
#include "ax/tests/win/check.h"
#include "core/control_list.h"
#include "wide_text.h"

namespace {

using nlohmann::json;

// What the apartment sends the page, kept in order.
class Frames final : public bridge::Outbox {
 public:
  void Send(std::string text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.push_back(json::parse(text));
    changed_.notify_all();
  }
  void Close(unsigned short code, const std::string&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = code;
    changed_.notify_all();
  }
  // The index of the first frame from `from` on that `match` accepts; -1 after `ms`.
  template <typename Match>
  int WaitFor(Match match, size_t from = 0, int ms = 10000) {
    std::unique_lock<std::mutex> lock(mutex_);
    int found = -1;
    changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      for (size_t i = from; i < frames_.size(); ++i) {
        if (match(frames_[i])) {
          found = static_cast<int>(i);
          return true;
        }
      }
      return false;
    });
    return found;
  }
  json At(int i) {
    std::lock_guard<std::mutex> lock(mutex_);
    return i >= 0 && static_cast<size_t>(i) < frames_.size() ? frames_[i] : json();
  }
  size_t size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<json> frames_;
  int closed_ = 0;
};

class Lines final : public bridge::LogSink {
 public:
  void Write(const std::string& line) override {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
  }
  bool Has(const std::string& part) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& line : lines_) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

std::string ProbeClsid() {
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(L"HostProbe.Probe", &clsid))) return {};
  wchar_t text[40] = {};
  StringFromGUID2(clsid, text, 40);
  return devicebridge::ToUtf8(std::wstring(text));
}

struct Page {
  std::shared_ptr<Frames> frames = std::make_shared<Frames>();
  Lines log;
  bridge::ControlList controls{{{"Probe", "HostProbe.Probe", ProbeClsid()}}};
  HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::unique_ptr<devicebridge::Apartment> apartment;
  int next_id = 1;

  Page() {
    devicebridge::Apartment::Setup setup;
    setup.connection = 9;
    setup.out = frames;
    setup.controls = &controls;
    setup.log = &log;
    setup.finished = [this](devicebridge::Apartment*) { SetEvent(finished); };
    apartment = std::make_unique<devicebridge::Apartment>(std::move(setup));
  }
  ~Page() {
    apartment.reset();
    CloseHandle(finished);
  }
  int Post(json request) {
    request["id"] = next_id;
    apartment->Post(request.dump());
    return next_id++;
  }
  json Reply(int id, int* at = nullptr) {
    const int i = frames->WaitFor([id](const json& f) { return f["type"] == "reply" && f["id"] == id; });
    if (at) *at = i;
    return frames->At(i);
  }
  json Call(int object, const char* method, json args, const char* kind = "method") {
    return Reply(Post({{"op", "call"}, {"object", object}, {"method", method}, {"args", args}, {"kind", kind}}));
  }
};

AX_CASE(AnApartmentRunsAPageSessionOnItsOwnThread) {
  CHECK(!ProbeClsid().empty());  // the driver registers the probe
  Page page;
  CHECK(page.apartment->Start());
  CHECK(page.Reply(page.Post({{"op", "hello"}, {"version", 1}}))["result"]["version"] == 1);
  const json created = page.Reply(page.Post({{"op", "create"}, {"progid", "HostProbe.Probe"}}));
  const int probe = created["result"]["object"].get<int>();
  CHECK(created["result"]["events"] == json({"Pinged", "Ticked"}));
  CHECK(page.log.Has("created object"));

  // A by-reference parameter of its own type, and one that is a VARIANT.
  const json bumped = page.Call(probe, "Bump", {5});
  CHECK(bumped["result"] == 10);
  CHECK(bumped["byref"] == json({{"0", 6}}));
  const json grown = page.Call(probe, "Grow", {"ab"});
  CHECK(grown["byref"].contains("0"));
  CHECK(page.Call(probe, "Echo", {"h\xC3\xA9"})["result"] == "h\xC3\xA9");
  CHECK(page.Call(probe, "Echo", {2.5})["result"] == 2.5);
  CHECK(page.Call(probe, "Measure", {"four"})["result"] == 4);

  // The control's own error, as a script sees it.
  const json failed = page.Call(probe, "Fail", {"no luck", 77});
  CHECK(failed["error"]["number"] == static_cast<std::int32_t>(0x800A004Du));
  CHECK(failed["error"]["description"] == "no luck");
  CHECK(failed["error"]["source"] == "HostProbe.Probe");
  CHECK(!failed.contains("result"));
  // A call the control's type information refuses: the HRESULT.
  CHECK(page.Call(probe, "Bump", {40000})["error"]["number"] ==
        static_cast<std::int32_t>(DISP_E_OVERFLOW));

  // Properties: put, then get.
  CHECK(page.Call(probe, "Count", {7}, "put")["result"].is_null());
  CHECK(page.Call(probe, "Count", json::array(), "get")["result"] == 7);
  CHECK(page.Call(probe, "Caption", {"title"}, "put").contains("result"));
  CHECK(page.Call(probe, "Caption", json::array(), "get")["result"] == "title");
  CHECK(page.Call(probe, "UserMode", json::array(), "get")["result"] == true);
  CHECK(page.Call(probe, "Active", json::array(), "get")["result"] == true);

  // Every button set a box may have: reported with its text and answered as OK or the
  // first button, before the call returns what was pressed.
  struct BoxCase {
    UINT style;
    const char* buttons;
    const char* answer;
    int pressed;
  };
  const BoxCase boxes[] = {
      {MB_OK, "OK", "OK", IDOK},
      {MB_OKCANCEL, "OKCancel", "OK", IDOK},
      {MB_ABORTRETRYIGNORE, "AbortRetryIgnore", "Abort", IDABORT},
      {MB_YESNOCANCEL, "YesNoCancel", "Yes", IDYES},
      {MB_YESNO, "YesNo", "Yes", IDYES},
      {MB_RETRYCANCEL, "RetryCancel", "Retry", IDRETRY},
  };
  for (const auto& b : boxes) {
    const size_t from = page.frames->size();
    int reply_at = -1;
    const json reply = page.Reply(page.Post({{"op", "call"}, {"object", probe}, {"method", "Box"},
                                             {"args", {"Card \xE2\x82\xAC", "Reader", b.style}}}),
                                  &reply_at);
    const int box_at = page.frames->WaitFor([](const json& f) { return f["type"] == "box"; }, from, 0);
    CHECK(box_at >= 0 && box_at < reply_at);
    const json box = page.frames->At(box_at);
    CHECK(box["object"] == probe);
    CHECK(box["text"] == "Card \xE2\x82\xAC");
    CHECK(box["caption"] == "Reader");
    CHECK(box["buttons"] == b.buttons);
    CHECK(box["answer"] == b.answer);
    CHECK(reply["result"] == b.pressed);
  }

  // An event fired inside a call goes out before the call's reply.
  const size_t before_ping = page.frames->size();
  int ping_reply = -1;
  page.Reply(page.Post({{"op", "call"}, {"object", probe}, {"method", "Ping"}, {"args", {1, "two"}}}), &ping_reply);
  const int pinged = page.frames->WaitFor([](const json& f) { return f["type"] == "event"; }, before_ping, 0);
  CHECK(pinged >= 0 && pinged < ping_reply);
  CHECK(page.frames->At(pinged)["name"] == "Pinged");
  CHECK(page.frames->At(pinged)["args"] == json({1, "two"}));
  // Events from the control's timer arrive between calls: the thread's loop is a real one.
  const size_t before_ticks = page.frames->size();
  page.Call(probe, "Tick", {20, 3});
  for (int n = 1; n <= 3; ++n) {
    const int at = page.frames->WaitFor([n](const json& f) {
      return f["type"] == "event" && f["name"] == "Ticked" && f["args"] == json({n});
    }, before_ticks, 5000);
    CHECK(at >= 0);
  }

  // The page goes with the control alive: it is released and the thread ends on its own.
  page.apartment->Close();
  CHECK(WaitForSingleObject(page.finished, 10000) == WAIT_OBJECT_0);
  CHECK(page.log.Has("released object " + std::to_string(probe)));
}

AX_CASE(RequestsWaitingWhenThePageGoesAreDropped) {
  Page page;
  CHECK(page.apartment->Start());
  page.Reply(page.Post({{"op", "hello"}, {"version", 1}}));
  const int probe = page.Reply(page.Post({{"op", "create"}, {"progid", "HostProbe.Probe"}}))["result"]["object"].get<int>();
  // A box keeps the first call inside the control a while (its answer is posted); the
  // page goes before the second request can run.
  page.Post({{"op", "call"}, {"object", probe}, {"method", "Box"}, {"args", {"t", "c", MB_OK}}});
  const int second = page.Post({{"op", "call"}, {"object", probe}, {"method", "Measure"}, {"args", {"abc"}}});
  page.apartment->Close();
  CHECK(WaitForSingleObject(page.finished, 10000) == WAIT_OBJECT_0);
  CHECK(page.frames->WaitFor([second](const json& f) { return f["type"] == "reply" && f["id"] == second; }, 0, 0) < 0);
  CHECK(page.log.Has("released object " + std::to_string(probe)));
}

}  // namespace
