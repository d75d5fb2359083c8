// The Plover reader session's commands against a reader whose replies are the fuzzer's: each input picks a
// command, the port's mode and its arguments, then the reply stream as timed chunks.
// Whatever arrives (short, split, garbage, unasked, late), the command gives its result
// or its run-time error, the unasked-data path stays well-formed, and nothing crashes.
#include <gtest/gtest-spi.h>

#include <cstdlib>
#include <string>

#include "fake_world.h"
#include "fuzz_target.h"
#include "reader_session.h"
#include "recorders.h"
#include "text/runtime_error.h"
#include "text_iconv/iconv_code_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const text::IconvCodePage gbk("GBK");
  // The scripted world reports a wait that polls without sleeping as a test failure:
  // here it is a finding.
  ::testing::TestPartResultArray failures;
  ::testing::ScopedFakeTestPartResultReporter reporter(
      ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
  fuzz::InputReader in{data, size};
  const uint8_t command = in.Byte();
  const bool event_mode = in.Byte() & 1;
  constexpr std::u16string_view kTextChars = u"0123456789ABCDEFx -";
  const std::u16string a = in.Text(11, kTextChars), b = in.Text(11, kTextChars);
  const std::u16string c = in.Text(11, kTextChars), d = in.Text(11, kTextChars);

  plover::test::FakeWorld world;
  plover::test::RecordingMessageBox box;
  plover::test::RecordingEvents events;
  plover::ReaderSession control({world, world, world, gbk, box, events});
  if (event_mode) world.OpenAsEvent();
  else world.OpenAsPolling();
  world.SetOnComm([&] { control.OnComm(); });
  // The replies: (delay in ms, length, bytes) until the input ends.
  uint32_t when = 0;
  while (!in.Empty()) {
    when += in.Byte() * 4u;
    const size_t length = in.Byte() % 40;
    serial::Bytes chunk;
    for (size_t i = 0; i < length && !in.Empty(); ++i) chunk.push_back(in.Byte());
    world.ArriveAt(when, chunk);
  }
  events.onCardEvent = [&] { (void)control.FunGetEveData(); };
  try {
    switch (command % 14) {
      case 0: control.FunFindCard(a); break;
      case 1: control.FunBeepLED(a, b, c, d); break;
      case 2: control.FunShowLCD(a + b + c + d); break;
      case 3: control.FunCloseCard(); break;
      case 4: control.FunDownPass(a, b, c + d); break;
      case 5: control.FunSavePass(); break;
      case 6: control.FunRead(a, b, c + d); break;
      case 7: control.FunReadTwo(a, b); break;
      case 8: control.FunWrite(a, b, c, d + d + d); break;
      case 9: control.FunWriteTwo(a, b, c + d + d); break;
      case 10: control.FunWriteNum(a, b, c, d); break;
      case 11: control.FunWriteAdd(a, b, c, d, a); break;
      case 12: control.FunWriteAddTwo(a, b, c, d); break;
      default:
        control.FunFindCard(a);
        control.FunShowLCD(b);
        break;
    }
  } catch (const rt::RuntimeError&) {
    // An untrapped command's run-time error is what the page gets.
  }
  world.AdvanceTo(when + 2000);
  (void)control.FunGetEveData();
  if (failures.size() > 0) std::abort();
  return 0;
}
