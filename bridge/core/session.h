#pragma once
// One connection's protocol, from its first message to its close: parses each request,
// refuses what is not allowed, runs the rest through the ObjectHost and answers through
// the Outbox. Runs on the connection's apartment thread; requests are handed in one at a
// time in the order they arrived.
//
// A control that waits dispatches messages, so the host may hand in the next frame, or
// the page's going away, while a call is still running. Such a frame waits until the
// running request has been answered, and ReleaseAll waits until the running call has
// returned: a control is never called twice at once, nor released under its own call.
// No exception leaves the session: a frame that cannot be read is answered bad-json.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control_list.h"
#include "limits.h"
#include "log_sink.h"
#include "object_host.h"
#include "outbox.h"

namespace bridge {

struct Request;  // request.h

class Session {
 public:
  // `connection` names the connection in the log (created and released objects).
  Session(ObjectHost& host, Outbox& out, const ControlList& controls, const Limits& limits,
          std::uint64_t connection, LogSink& log);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();  // releases what is left

  // One text frame from the page.
  void OnMessage(std::string_view text);
  // A request was refused before it reached the session (too many waiting): the reply.
  // Needs no state, so the network side calls it on its own thread.
  static std::string PendingLimitReply(std::string_view text);

  // A control fired an event (its host handle): sent at once as an event message.
  void OnEvent(std::uint32_t handle, const std::string& name, const std::vector<Value>& args);
  // A control opened a message box (handle 0 when no call was running).
  void OnBox(std::uint32_t handle, const std::string& text, const std::string& caption,
             const std::string& buttons, const std::string& answer);

  // The page went away: every object released, in the order they were made. The
  // session is over: frames handed in after it are dropped.
  void ReleaseAll();

  std::size_t objects() const { return objects_.size(); }

 private:
  ObjectHost& host_;
  Outbox& out_;
  const ControlList& controls_;
  Limits limits_;
  std::uint64_t connection_;
  LogSink& log_;
  bool greeted_ = false;
  std::uint32_t next_object_ = 1;
  std::map<std::uint32_t, std::uint32_t> objects_;  // page's object number -> host handle

  void Run(std::string_view text);
  void Dispatch(std::string_view text);
  void Hello(const Request& request);
  void Create(const Request& request);
  void Call(const Request& request);
  void Release(const Request& request);
  void ReleaseObjects();
  std::optional<std::uint32_t> HandleOf(const nlohmann::json& object) const;
  std::optional<std::uint32_t> ObjectOf(std::uint32_t handle) const;

  bool running_ = false;          // a request is being dispatched (the host may re-enter)
  bool ended_ = false;            // closed or released: nothing more is dispatched
  bool release_waiting_ = false;  // ReleaseAll came in while a request ran
  std::uint32_t calling_ = 0;     // the object whose call runs, 0 when none
  std::deque<std::string> waiting_;  // frames handed in while a request ran
};

}  // namespace bridge
