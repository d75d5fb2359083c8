#include "script.h"

#include <climits>

#include "text_codec.h"

namespace host {
namespace {

using Parser = bool (*)(std::string_view rest, Command& command, std::string& error);

bool NeedWord(std::string_view& rest, std::string_view& word, const char* what,
              std::string& error) {
  if (NextWord(rest, word, error)) return true;
  if (error.empty()) error = std::string("missing ") + what;
  return false;
}

bool NoMoreWords(std::string_view rest, std::string& error) {
  std::string_view extra;
  if (!NextWord(rest, extra, error)) return error.empty();
  error = "unexpected text: " + std::string(extra);
  return false;
}

bool NeedNumber(std::string_view& rest, const char* what, int64_t& value,
                std::string& error) {
  std::string_view word;
  if (!NeedWord(rest, word, what, error)) return false;
  if (ParseInteger(word, 0, INT_MAX, value)) return true;
  error = std::string(what) + " must be a whole number from 0 to " + std::to_string(INT_MAX) +
          ": " + std::string(word);
  return false;
}

// A path or a DLL name: a bare word taken as it is (Windows paths keep their
// backslashes), or a quoted text when it holds blanks.
bool NeedPath(std::string_view& rest, std::string& path, std::string& error) {
  std::string_view word;
  if (!NeedWord(rest, word, "file name", error)) return false;
  if (word.front() != '"') {
    path = std::string(word);
    return true;
  }
  std::u16string text;
  if (!ParseQuotedText(word, text, error)) return false;
  path = Utf16ToUtf8(text);
  return true;
}

bool ParseNothing(std::string_view rest, Command&, std::string& error) {
  return NoMoreWords(rest, error);
}

bool ParseName(std::string_view rest, Command& command, std::string& error) {
  std::string_view word;
  if (!NeedWord(rest, word, "name", error)) return false;
  command.name = std::string(word);
  return NoMoreWords(rest, error);
}

bool ParseFile(std::string_view rest, Command& command, std::string& error) {
  return NeedPath(rest, command.name, error) && NoMoreWords(rest, error);
}

bool ParseInvocation(std::string_view rest, Command& command, std::string& error) {
  std::string_view word;
  if (!NeedWord(rest, word, "member name", error)) return false;
  command.name = std::string(word);
  while (NextWord(rest, word, error)) {
    ScriptArg arg;
    if (!ParseArg(word, arg, error)) return false;
    command.args.push_back(std::move(arg));
  }
  return error.empty();
}

bool ParsePut(std::string_view rest, Command& command, std::string& error) {
  if (!ParseInvocation(rest, command, error)) return false;
  if (!command.args.empty()) return true;
  error = "put needs a value";
  return false;
}

bool ParseOn(std::string_view rest, Command& command, std::string& error) {
  std::string_view word;
  if (!NeedWord(rest, word, "event name", error)) return false;
  command.name = std::string(word);
  command.handler = std::make_unique<Command>();
  if (!ParseCommandLine(rest, command.line, *command.handler, error)) return false;
  if (command.handler->op != Op::On) return true;
  error = "an event handler cannot register another handler";
  return false;
}

bool ParseAfter(std::string_view rest, Command& command, std::string& error) {
  if (!NeedNumber(rest, "milliseconds", command.milliseconds, error)) return false;
  command.handler = std::make_unique<Command>();
  if (!ParseCommandLine(rest, command.line, *command.handler, error)) return false;
  if (command.handler->op != Op::On && command.handler->op != Op::After) return true;
  error = "a timer's command cannot register a handler or another timer";
  return false;
}

bool ParsePump(std::string_view rest, Command& command, std::string& error) {
  return NeedNumber(rest, "milliseconds", command.milliseconds, error) &&
         NoMoreWords(rest, error);
}

bool ParseWait(std::string_view rest, Command& command, std::string& error) {
  std::string_view word;
  if (!NeedWord(rest, word, "event name", error)) return false;
  command.name = std::string(word);
  return NeedNumber(rest, "count", command.count, error) &&
         NeedNumber(rest, "timeout", command.milliseconds, error) && NoMoreWords(rest, error);
}

bool ParseWaitFile(std::string_view rest, Command& command, std::string& error) {
  return NeedPath(rest, command.name, error) &&
         NeedNumber(rest, "timeout", command.milliseconds, error) && NoMoreWords(rest, error);
}

bool ParseLoad(std::string_view rest, Command& command, std::string& error) {
  std::string_view word;
  while (NextWord(rest, word, error)) {
    const size_t equals = word.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      error = "load takes name=value pairs: " + std::string(word);
      return false;
    }
    ScriptArg value;
    if (!ParseArg(word.substr(equals + 1), value, error)) return false;
    if (value.byRef) {
      error = "a property value cannot be ref: " + std::string(word);
      return false;
    }
    command.properties.emplace_back(std::string(word.substr(0, equals)), std::move(value));
  }
  return error.empty();
}

bool ParseEcho(std::string_view rest, Command& command, std::string&) {
  // The text is everything after the single separating blank, kept as written.
  if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  command.text = std::string(rest);
  return true;
}

struct CommandForm {
  const char* word;
  Op op;
  Parser parse;
};

constexpr CommandForm kForms[] = {
    {"create", Op::Create, ParseName},
    {"createenum", Op::CreateEnumerating, ParseName},
    {"call", Op::Call, ParseInvocation},
    {"callmethod", Op::CallMethod, ParseInvocation},
    {"get", Op::Get, ParseInvocation},
    {"put", Op::Put, ParsePut},
    {"on", Op::On, ParseOn},
    {"pump", Op::Pump, ParsePump},
    {"wait", Op::Wait, ParseWait},
    {"signal", Op::Signal, ParseName},
    {"waitfile", Op::WaitFile, ParseWaitFile},
    {"release", Op::Release, ParseNothing},
    {"drop", Op::Drop, ParseNothing},
    {"after", Op::After, ParseAfter},
    {"canunload", Op::CanUnload, ParseFile},
    {"freeunused", Op::FreeUnused, ParseNothing},
    {"draw", Op::Draw, ParseFile},
    {"extent", Op::Extent, ParseNothing},
    {"save", Op::Save, ParseNothing},
    {"load", Op::Load, ParseLoad},
    {"echo", Op::Echo, ParseEcho},
    {"resources", Op::Resources, ParseNothing},
};

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

}  // namespace

const char* OpName(Op op) {
  for (const auto& form : kForms) {
    if (form.op == op) return form.word;
  }
  return "?";
}

bool ParseCommandLine(std::string_view text, int line, Command& command, std::string& error) {
  std::string_view rest = text;
  std::string_view word;
  error.clear();
  command = Command{};
  command.line = line;
  if (!NeedWord(rest, word, "command", error)) return false;
  for (const auto& form : kForms) {
    if (word != form.word) continue;
    command.op = form.op;
    return form.parse(rest, command, error);
  }
  error = "unknown command: " + std::string(word);
  return false;
}

bool ParseScript(std::string_view source, Script& script, ScriptError& error) {
  script.commands.clear();
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);  // UTF-8 mark
  int line_number = 0;
  while (!source.empty()) {
    ++line_number;
    const size_t end = source.find('\n');
    const std::string_view line = TrimLeft(TrimRight(source.substr(0, end)));
    source = end == std::string_view::npos ? std::string_view{} : source.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    Command command;
    std::string reason;
    if (!ParseCommandLine(line, line_number, command, reason)) {
      error = {line_number, reason};
      return false;
    }
    script.commands.push_back(std::move(command));
  }
  return true;
}

}  // namespace host
