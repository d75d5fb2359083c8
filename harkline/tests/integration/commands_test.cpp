// The four channel commands on the wire: the simulator's log holds the exact 8 bytes of
// each call in range, negative and boundary values included, and nothing for a value out
// of range; each command sent has its debugger line with the same 8 characters.
#include "diagnostic_lines.h"
#include "harkline_bed.h"

namespace harkline_it {
namespace {

class HarklineCommands : public HarklineTest {};

std::string SentLine(const std::string& chars) {
  switch (chars.at(0)) {
    case '0': return lines::SentListenTele(chars);
    case '1': return lines::SentListenStop(chars);
    case '2': return lines::SentStopTele(chars);
    default: return lines::SentInsertVoc(chars);
  }
}

TEST_P(HarklineCommands, EachCallInRangeSendsItsEightBytesAndNothingElseIsSent) {
  struct Case {
    const char* call;
    const char* sent;  // the 8 characters on the wire; nullptr: nothing is sent
  };
  const Case cases[] = {
      {"ListenTele 5", "00050000"},
      {"ListenStop 999", "19990000"},
      {"StopTele 0", "20000000"},
      {"InsertVoc 12 345", "30120345"},
      // Negative numbers: a minus sign, zero-padded, and cut to the field.
      {"ListenTele -5", "0-050000"},
      {"ListenTele -1234", "0-120000"},
      {"ListenStop i2:-1", "1-010000"},
      {"InsertVoc 1 -5", "3001-005"},
      {"InsertVoc 1 -1234", "3001-123"},
      {"StopTele -32768", "2-320000"},
      {"InsertVoc i2:-32768 i2:-32768", "3-32-327"},
      // The upper bounds, and one past them.
      {"ListenTele 999", "09990000"},
      {"ListenTele 1000", nullptr},
      {"ListenStop 32767", nullptr},
      {"StopTele i2:1000", nullptr},
      {"InsertVoc 5 9999", "30059999"},
      {"InsertVoc 5 10000", nullptr},
      {"InsertVoc 1000 5", nullptr},
      {"InsertVoc 999 32767", nullptr},
      {"InsertVoc 999 0", "39990000"},
  };
  TelephonySim sim(SilentServer());
  HostScript script = ConnectedTo(sim.port());
  for (const Case& c : cases) script.Add(std::string("call ") + c.call);
  script.Add("pump 300").Add("release");
  testbed::HostRun run = RunScript(script, Debugged());
  ASSERT_TRUE(sim.WaitFor("peer-closed")) << sim.Text();
  sim.Finish();

  std::vector<std::string> wire, cmd_lines;
  for (const Case& c : cases) {
    if (!c.sent) continue;
    wire.push_back(Hex(c.sent));  // the simulator's notation: "30 30 30 35 ..."
    cmd_lines.push_back(SentLine(c.sent));
  }
  EXPECT_EQ(sim.Commands(), wire) << sim.Text();
  EXPECT_TRUE(sim.All("incomplete").empty()) << sim.Text();
  EXPECT_EQ(LinesStartingWith(DebugLines(run.log), lines::kCmdArea), cmd_lines)
      << Printable(DebugLines(run.log));
  // Every call returned normally: a command reports nothing, ever.
  for (const auto& r : run.log.records()) EXPECT_NE(r.kind, "error") << r.line;
}

TEST_P(HarklineCommands, TheDeviceBelongsToTheControlNotToAChannel) {
  TelephonySim sim(SilentServer());
  HostScript script = ConnectedTo(sim.port());
  // A second ListenTele keeps the one device; ListenStop for another channel closes it;
  // a ListenStop with nothing open sends its command and closes nothing.
  script.Add("call ListenTele 1").Add("pump 300").Add("call ListenTele 2").Add("pump 300")
      .Add("call ListenStop 9").Add("pump 300").Add("call ListenStop 9").Add("pump 300").Add("release");
  testbed::HostRun run = RunScript(script, Debugged());

  const auto audio = LinesStartingWith(DebugLines(run.log), lines::kAudioArea);
  EXPECT_EQ(audio, (std::vector<std::string>{lines::AudioOpened(), lines::AudioClosed()}))
      << Printable(DebugLines(run.log));
  EXPECT_EQ(LinesStartingWith(DebugLines(run.log), lines::kCmdArea),
            (std::vector<std::string>{lines::SentListenTele("00010000"), lines::SentListenTele("00020000"),
                                      lines::SentListenStop("10090000"), lines::SentListenStop("10090000")}))
      << Printable(DebugLines(run.log));
}

INSTANTIATE_TEST_SUITE_P(Arch, HarklineCommands, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace harkline_it
