// Stand-in for the card library CPU_SM1.dll: its identifier read (ordinal 7) finds the
// script's card, or what the script says, and writes it from the start of the buffer.
#include <algorithm>

#include "reader_maker/reader_maker.h"
#include "standin_files.h"

using namespace reader_maker;

extern "C" int32_t __stdcall CardLibraryReadIdentifier(int32_t first, int32_t second, uint8_t* buffer) {
  Answer answer = NextAnswer(Entry::kRead);
  const bool zeroed = buffer && std::all_of(buffer, buffer + kBufferSize, [](uint8_t byte) { return byte == 0; });
  if (!buffer) answer.bytes.clear();
  Respond(answer, [&] {
    if (buffer) std::copy(answer.bytes.begin(), answer.bytes.end(), buffer);
    return ReadLogLine(first, second, zeroed, answer.result, answer.bytes);
  });
  return answer.result;
}
