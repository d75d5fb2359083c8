#include <gtest/gtest.h>

#include "testbed/host_script.h"

namespace testbed {
namespace {

const char kLog[] =
    "created\tPWren.Wren\t{54A61884-0949-41BE-8FB9-DB55BCCE486C}\r\n"
    "safety\tget\tIDispatch\t0x00000000\tsupported=3\tenabled=1\n"
    "result\tGetCardNo\tbstr:\"\"\n"
    "result\tDecToHex0\tbstr:\"0F\"\n"
    "error\tDecToHex0\t0x8002000A\tscode=0x8002000A\tcode=0\tdesc=\"a\\tb c\"\n"
    "event\tcardevent\n"
    "echo\tsome text with  blanks\n"
    "\n"
    "done\n";

TEST(HostLog, SplitsRecordsOnTabsOnly) {
  std::vector<LogRecord> records = ParseLog(kLog);
  ASSERT_EQ(records.size(), 8u);
  EXPECT_EQ(records[0].kind, "created");
  EXPECT_EQ(records[0].fields,
            (std::vector<std::string>{"PWren.Wren", "{54A61884-0949-41BE-8FB9-DB55BCCE486C}"}));
  EXPECT_EQ(records[2].field(1), "bstr:\"\"");
  EXPECT_EQ(records[4].field(4), "desc=\"a\\tb c\"");
  EXPECT_EQ(records[5].fields, std::vector<std::string>{"cardevent"});
  EXPECT_EQ(records[5].field(3), "");
  EXPECT_EQ(records[6].field(0), "some text with  blanks");
  EXPECT_EQ(records[7].kind, "done");
  // Empty fields are fields.
  EXPECT_EQ(ParseLogLine("event\tx\t\tlast").fields, (std::vector<std::string>{"x", "", "last"}));
}

TEST(HostLog, AnswersQuestionsAboutARun) {
  HostLog log(ParseLog(kLog));
  EXPECT_TRUE(log.Done());
  EXPECT_EQ(log.Count("event", "cardevent"), 1u);
  EXPECT_EQ(log.Count("result"), 2u);
  EXPECT_EQ(log.Outcomes("DecToHex0"), (std::vector<std::string>{"bstr:\"0F\"", "error 0x8002000A"}));
  EXPECT_EQ(log.Outcomes("ClosePort"), std::vector<std::string>{});
  EXPECT_EQ(log.Sequence()[5], "event cardevent");
  EXPECT_FALSE(HostLog(ParseLog("created\tX\t{}\n")).Done());
}

TEST(HostLog, ScriptsAreOneCommandALine) {
  HostScript s{"create PWren.Wren", "call OpenPort i2:3"};
  s.Add("release").Add(HostScript{"canunload Wren.ocx"});
  EXPECT_EQ(s.Text(), "create PWren.Wren\ncall OpenPort i2:3\nrelease\ncanunload Wren.ocx\n");
}

}  // namespace
}  // namespace testbed
