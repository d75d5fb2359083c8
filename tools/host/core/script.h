#pragma once
// The host's script: UTF-8 text, one command a line, '#' at the start of a line makes it
// a comment, blank lines are ignored. The whole file is parsed before anything runs, so
// a typo on the last line cannot leave a control half-driven.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script_arg.h"

namespace host {

enum class Op {
  Create,      // create <ProgID|{CLSID}>
  CreateEnumerating,  // createenum <ProgID|{CLSID}>: events found by enumeration
  Call,        // call <Method> [arg ...]       DISPATCH_METHOD|DISPATCH_PROPERTYGET
  CallMethod,  // callmethod <Method> [arg ...] DISPATCH_METHOD alone
  Get,         // get <Property> [arg ...]      DISPATCH_PROPERTYGET
  Put,         // put <Property> <arg>          DISPATCH_PROPERTYPUT
  On,          // on <event> <command line>
  Pump,        // pump <ms>
  Wait,        // wait <event> <count> <timeout-ms>
  Signal,      // signal <name>
  WaitFile,    // waitfile <path> <timeout-ms>
  Release,     // release
  Drop,        // drop: release, the last reference at once
  After,       // after <ms> <command line>
  CanUnload,   // canunload <dll file name>
  FreeUnused,  // freeunused
  Draw,        // draw <file.bmp>
  Extent,      // extent
  Save,        // save
  Load,        // load name=value ...
  Echo,        // echo <text>
  Resources,   // resources
};

struct Command {
  Op op = Op::Echo;
  int line = 0;
  std::string name;                 // ProgID, method, event, signal, path or DLL name
  std::vector<ScriptArg> args;      // call, callmethod, get, put
  std::vector<std::pair<std::string, ScriptArg>> properties;  // load
  int64_t count = 0;                // wait
  int64_t milliseconds = 0;         // pump, wait, waitfile, after
  std::string text;                 // echo
  std::unique_ptr<Command> handler; // on: the command run each time the event fires;
                                    // after: the command its timer runs
};

struct ScriptError {
  int line = 0;
  std::string reason;
};

struct Script {
  std::vector<Command> commands;
};

// Parses a whole script. Returns false and fills `error` at the first bad line.
bool ParseScript(std::string_view source, Script& script, ScriptError& error);

// Parses one command line (the part after `on <event>` too). `line` is only recorded.
bool ParseCommandLine(std::string_view text, int line, Command& command, std::string& error);

// The names script files use for each operation, for messages.
const char* OpName(Op op);

}  // namespace host
