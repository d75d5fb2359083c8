#include "control_line.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace telsim {
namespace {

enum class Argument { kNone, kOptionalId, kMilliseconds, kBytes };

struct Verb {
  const char* name;
  Action::Kind kind;
  Argument argument;
};

constexpr Verb kVerbs[] = {
    {"close", Action::Kind::kClose, Argument::kOptionalId},
    {"reset", Action::Kind::kReset, Argument::kOptionalId},
    {"flood", Action::Kind::kFlood, Argument::kMilliseconds},
    {"pause", Action::Kind::kPause, Argument::kMilliseconds},
    {"partial", Action::Kind::kPartial, Argument::kBytes},
    {"block", Action::Kind::kBlock, Argument::kBytes},
    {"status", Action::Kind::kStatus, Argument::kNone},
    {"quit", Action::Kind::kQuit, Argument::kNone},
};

constexpr long kMaxMilliseconds = 24L * 3600 * 1000;
constexpr long kMaxBytes = 1L << 20;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// A decimal number from `low` to `high`, the whole text and nothing else.
std::optional<long> ParseNumber(std::string_view text, long low, long high) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(copy.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Action> ParseAction(std::string_view line, std::string& error) {
  line = Trim(line);
  const std::size_t space = line.find_first_of(" \t");
  const std::string_view name = line.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));
  for (const Verb& verb : kVerbs) {
    if (name != verb.name) continue;
    Action action{verb.kind};
    switch (verb.argument) {
      case Argument::kNone:
        if (!rest.empty()) break;
        return action;
      case Argument::kOptionalId: {
        if (rest.empty()) return action;
        const auto id = ParseNumber(rest, 1, 1L << 30);
        if (!id) break;
        action.value = *id;
        return action;
      }
      case Argument::kMilliseconds: {
        const auto ms = ParseNumber(rest, 0, kMaxMilliseconds);
        if (!ms) break;
        action.value = *ms;
        return action;
      }
      case Argument::kBytes: {
        const auto bytes = ParseNumber(rest, 1, kMaxBytes);
        if (!bytes) break;
        action.value = *bytes;
        return action;
      }
    }
    error = "bad argument for " + std::string(name) + ": '" + std::string(rest) + "'";
    return std::nullopt;
  }
  error = "unknown command: '" + std::string(line) + "'";
  return std::nullopt;
}

std::optional<ScheduledAction> ParseSchedule(Trigger trigger, std::string_view text, std::string& error) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    error = "expected MS:COMMAND, got '" + std::string(text) + "'";
    return std::nullopt;
  }
  const auto delay = ParseNumber(Trim(text.substr(0, colon)), 0, kMaxMilliseconds);
  if (!delay) {
    error = "bad delay in '" + std::string(text) + "'";
    return std::nullopt;
  }
  const auto action = ParseAction(text.substr(colon + 1), error);
  if (!action) return std::nullopt;
  return ScheduledAction{trigger, *delay, *action};
}

std::string Describe(const Action& action) {
  for (const Verb& verb : kVerbs) {
    if (verb.kind != action.kind) continue;
    if (verb.argument == Argument::kNone || (verb.argument == Argument::kOptionalId && action.value == 0)) {
      return verb.name;
    }
    return std::string(verb.name) + " " + std::to_string(action.value);
  }
  return "?";
}

}  // namespace telsim
