// The Plover reader session's commands against a reader whose replies are the fuzzer's:
// each input picks a command of the member list (plover_members.h), the port's mode and
// its arguments, then the reply stream as timed chunks.
// Whatever arrives (short, split, garbage, unasked, late), the command gives its result
// or its run-time error, the unasked-data path stays well-formed, and nothing crashes.
#include <gtest/gtest-spi.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "command_profiles.h"
#include "fake_world.h"
#include "fuzz_target.h"
#include "reader_session.h"
#include "recorders.h"
#include "text/runtime_error.h"
#include "text_iconv/iconv_code_page.h"

namespace {

// Every reader command of the member list.
constexpr plover::ReaderCommand kCommands[] = {
#define PLOVER_SKIP_OWN(member, dispid, parameters, result)
#define PLOVER_COMMAND_VALUE(member, dispid, arguments, result, profile) plover::ReaderCommand::member,
    PLOVER_MEMBERS(PLOVER_SKIP_OWN, PLOVER_COMMAND_VALUE)
#undef PLOVER_COMMAND_VALUE
#undef PLOVER_SKIP_OWN
};

// One of the four texts for each parameter in turn; a parameter read as hex or as a
// display text gets all four, three times over, so that it can fill its bytes.
std::vector<std::u16string> ArgumentsFor(const plover::CommandProfile& profile,
                                         const std::vector<std::u16string>& texts) {
  std::vector<std::u16string> arguments;
  for (int i = 0; i < profile.parameters.count; ++i) arguments.push_back(texts[static_cast<size_t>(i) % texts.size()]);
  std::u16string longText;
  for (int round = 0; round < 3; ++round)
    for (const std::u16string& t : texts) longText += t;
  for (const plover::DataField& field : profile.parameters.data) {
    if (field.kind == plover::FieldKind::kHex || field.kind == plover::FieldKind::kDisplay)
      arguments[static_cast<size_t>(field.argument)] = longText;
  }
  return arguments;
}

}  // namespace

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
    const size_t pick = command % (std::size(kCommands) + 1);
    if (pick < std::size(kCommands)) {
      control.Run(kCommands[pick], ArgumentsFor(plover::ProfileOf(kCommands[pick]), {a, b, c, d}));
    } else {
      // Two commands in a row: the second starts on whatever the first left waiting.
      control.Run(plover::ReaderCommand::FunFindCard, {a});
      control.Run(plover::ReaderCommand::FunShowLCD, {b});
    }
  } catch (const rt::RuntimeError&) {
    // An untrapped command's run-time error is what the page gets.
  }
  world.AdvanceTo(when + 2000);
  (void)control.FunGetEveData();
  if (failures.size() > 0) std::abort();
  return 0;
}
