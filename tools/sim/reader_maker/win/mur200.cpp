// Stand-in for the reader maker's MUR200.dll: start, open and close of a desktop reader
// that is always there, answering as the script says.
#include "reader_maker/reader_maker.h"
#include "standin_files.h"

using namespace reader_maker;

extern "C" int32_t __stdcall MUR200Init(void) {
  const Answer answer = NextAnswer(Entry::kInit);
  Respond(answer, [&] { return InitLogLine(answer.result); });
  return answer.result;
}

extern "C" int32_t __stdcall MUR200Open(int32_t port) {
  const Answer answer = NextAnswer(Entry::kOpen);
  Respond(answer, [&] { return OpenLogLine(port, answer.result); });
  return answer.result;
}

extern "C" void __stdcall MUR200Exit(void) {
  Respond(NextAnswer(Entry::kExit), [] { return ExitLogLine(); });
}
