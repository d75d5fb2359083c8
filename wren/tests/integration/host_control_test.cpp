// The control in the container host without a reader: its state before any port is
// open, its persistence, DecToHex0, port numbers that cannot work, and its unloading.
// (Its creation as a browser does it and its safety answers are checked for every
// control by the suite in tests/controls.)
#include "testbed/com_port.h"
#include "wren_bed.h"

namespace wren_it {
namespace {

using testbed::HostScript;

class WrenHost : public WrenTest {};

TEST_P(WrenHost, BeforeAnyCardTheGettersGiveTheStartingValues) {
  testbed::HostRun run = RunScript({"create PWren.Wren", "call GetCardNo", "call GetCardNum",
                                    "call ClosePort", "call GetCardNo", "release"});
  EXPECT_EQ(run.log.Outcomes("GetCardNo"), (std::vector<std::string>{"bstr:\"\"", "bstr:\"\""}));
  EXPECT_EQ(run.log.Outcomes("GetCardNum"), std::vector<std::string>{"bstr:\"0000000000\""});
  // Closing does not ask whether the port is open: a closed port closes again fine.
  EXPECT_EQ(run.log.Outcomes("ClosePort"), std::vector<std::string>{"bool:-1"});
}

TEST_P(WrenHost, PersistsNoPropertiesAndLoadsFromAnyBag) {
  testbed::HostRun run = RunScript({"create PWren.Wren", "save", "load _ExtentX=100 Anything=1",
                                    "save", "call GetCardNum", "release"});
  EXPECT_EQ(run.log.Count("prop"), 0u) << run.log.Text();
  EXPECT_EQ(run.log.Count("fail"), 0u) << run.log.Text();
  EXPECT_EQ(run.log.Outcomes("GetCardNum"), std::vector<std::string>{"bstr:\"0000000000\""});
}

TEST_P(WrenHost, DecToHex0GivesTwoUpperCaseDigitsAndRefusesWhatIsNotAByte) {
  struct Case {
    const char* argument;
    const char* outcome;
  };
  const Case cases[] = {
      {"ui1:0", "bstr:\"00\""},     {"ui1:10", "bstr:\"0A\""}, {"ui1:15", "bstr:\"0F\""},
      {"ui1:16", "bstr:\"10\""},    {"ui1:255", "bstr:\"FF\""},
      // A script passes plain numbers, or a reference to its variable.
      {"255", "bstr:\"FF\""},       {"i2:15", "bstr:\"0F\""},  {"ref:ui1:16", "bstr:\"10\""},
      // Not a byte: an error for the caller, never a crash.
      {"256", "error"},             {"-1", "error"},           {"\"x\"", "error"},
      // And the control still answers afterwards.
      {"ui1:1", "bstr:\"01\""},
  };
  HostScript script{"create PWren.Wren"};
  for (const Case& c : cases) script.Add(std::string("call DecToHex0 ") + c.argument);
  script.Add("release");
  testbed::HostRun run = RunScript(script);

  auto outcomes = run.log.Outcomes("DecToHex0");
  ASSERT_EQ(outcomes.size(), std::size(cases)) << run.log.Text();
  for (size_t i = 0; i < outcomes.size(); ++i) {
    EXPECT_EQ(outcomes[i].substr(0, std::string(cases[i].outcome).size()), cases[i].outcome)
        << "DecToHex0 " << cases[i].argument << " gave " << outcomes[i];
  }
}

TEST_P(WrenHost, OpenPortIsFalseForPortsThatCannotBeOpened) {
  const int unmapped = testbed::UnmappedComPort(bed().prefix());
  const std::vector<std::string> arguments{"i2:-1",   "i2:0", "i2:256", "i2:32767", "-1", "0",
                                           "256",     "32767", "ref:i2:0",
                                           "i2:" + std::to_string(unmapped)};
  HostScript script{"create PWren.Wren"};
  for (const auto& a : arguments) script.Add("call OpenPort " + a);
  // Nothing was opened, and the control is still in one piece.
  script.Add("call GetCardNum").Add("release").Add("canunload Wren.ocx");
  testbed::HostRun run = RunScript(script);

  auto outcomes = run.log.Outcomes("OpenPort");
  ASSERT_EQ(outcomes.size(), arguments.size()) << run.log.Text();
  for (size_t i = 0; i < outcomes.size(); ++i) {
    EXPECT_EQ(outcomes[i], "bool:0") << "OpenPort " << arguments[i];
  }
  EXPECT_EQ(run.log.Outcomes("GetCardNum"), std::vector<std::string>{"bstr:\"0000000000\""});
  EXPECT_EQ(run.log.All("canunload").at(0).field(0), "0x00000000") << run.log.Text();
}

INSTANTIATE_TEST_SUITE_P(Arch, WrenHost, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace wren_it
