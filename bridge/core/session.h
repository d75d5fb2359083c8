#pragma once
// One connection's protocol, from its first message to its close: parses each request,
// refuses what is not allowed, runs the rest through the ObjectHost and answers through
// the Outbox. Runs on the connection's apartment thread; requests are handed in one at a
// time in the order they arrived.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "control_list.h"
#include "limits.h"
#include "log_sink.h"
#include "object_host.h"
#include "outbox.h"

namespace bridge {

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

  // The page went away: every object released, in the order they were made.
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
};

}  // namespace bridge
