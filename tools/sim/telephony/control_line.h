#pragma once
// What the simulator can be told to do, one line at a time on its stdin or scheduled by
// options:
//   close [ID]      end the connection(s) in order (FIN)
//   reset [ID]      abort the connection(s) (RST)
//   flood MS        send audio as fast as the peer takes it, for MS milliseconds
//   pause MS        send no audio for MS milliseconds, then go on at the normal rate
//   partial N       send N bytes of audio at once, outside the normal blocks
//   block N         send the normal stream in blocks of N bytes from now on
//   status          print the connections and their state
//   quit            stop the simulator
// ID picks one connection by the number the log gives it; without it, all of them.
#include <optional>
#include <string>
#include <string_view>

namespace telsim {

struct Action {
  enum class Kind { kClose, kReset, kFlood, kPause, kPartial, kBlock, kStatus, kQuit };
  Kind kind;
  long value = 0;  // milliseconds, bytes, or the connection ID (0: all)
};

// The action of one line, or nothing with `error` set.
std::optional<Action> ParseAction(std::string_view line, std::string& error);

// When a scheduled action's delay starts to run.
enum class Trigger {
  kStart,    // the simulator's start
  kConnect,  // the first accepted connection
  kListen,   // the first start-listening command
};

struct ScheduledAction {
  Trigger trigger;
  long delay_ms;
  Action action;
};

// "MS:LINE", for instance "1500:reset" or "200:partial 37".
std::optional<ScheduledAction> ParseSchedule(Trigger trigger, std::string_view text, std::string& error);

std::string Describe(const Action& action);

}  // namespace telsim
