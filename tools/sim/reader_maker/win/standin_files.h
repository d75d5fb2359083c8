#pragma once
// The files of the stand-ins: the script named by READER_STANDIN_SCRIPT (read, and
// written back without the line a call used) and the call log named by
// READER_STANDIN_LOG (one line appended a call). Unset names mean no script, no log.
#include <functional>
#include <string>

#include "standin_script.h"

namespace reader_maker {

// The answer of this call of `entry`: decided from the script file, which then loses
// the line used; problems with the script go to the log.
Answer NextAnswer(Entry entry);
// Appends the line and a line end to the log.
void AppendLog(const std::string& line);
// Answers a call: waits as long as the answer says, then runs `respond` (which writes
// what the call hands back and gives its log line) and logs the line. With `ownThread`
// this happens on a thread of the library's own, which the call waits for. With `pump`
// the calling thread dispatches its messages while it waits.
void Respond(const Answer& answer, const std::function<std::string()>& respond);

}  // namespace reader_maker
