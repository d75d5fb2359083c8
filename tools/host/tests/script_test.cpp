#include "script.h"

#include <gtest/gtest.h>

namespace host {
namespace {

Script ParseOk(const std::string& source) {
  Script script;
  ScriptError error;
  EXPECT_TRUE(ParseScript(source, script, error)) << error.line << ": " << error.reason;
  return script;
}

TEST(ParseScript, ReadsCommandsAndSkipsCommentsAndBlankLines) {
  const Script script = ParseOk(
      "\xEF\xBB\xBF# a comment\r\n"
      "create PWren.Wren\r\n"
      "\n"
      "   # indented comment\n"
      "call OpenPort ref:i2:3 \"x\"\n"
      "callmethod GetCardNo\n"
      "get Count\n"
      "put Caption \"new\"\n"
      "wait cardevent 2 5000\n"
      "pump 250\n"
      "signal ready\n"
      "waitfile Z:\\tmp\\go.flag 3000\n"
      "release\n"
      "canunload Wren.ocx\n"
      "freeunused\n"
      "draw C:\\out\\face.bmp\n"
      "extent\n"
      "save\n"
      "load Caption=\"abc\" Count=i4:7\n"
      "echo  two  blanks kept\n"
      "resources\n");
  ASSERT_EQ(script.commands.size(), 18u);
  const Command& create = script.commands[0];
  EXPECT_EQ(create.op, Op::Create);
  EXPECT_EQ(create.line, 2);
  EXPECT_EQ(create.name, "PWren.Wren");

  const Command& call = script.commands[1];
  EXPECT_EQ(call.op, Op::Call);
  EXPECT_EQ(call.line, 5);
  EXPECT_EQ(call.name, "OpenPort");
  ASSERT_EQ(call.args.size(), 2u);
  EXPECT_TRUE(call.args[0].byRef);
  EXPECT_EQ(call.args[1].text, u"x");

  EXPECT_EQ(script.commands[2].op, Op::CallMethod);
  EXPECT_EQ(script.commands[3].op, Op::Get);
  EXPECT_EQ(script.commands[4].op, Op::Put);
  const Command& wait = script.commands[5];
  EXPECT_EQ(wait.op, Op::Wait);
  EXPECT_EQ(wait.name, "cardevent");
  EXPECT_EQ(wait.count, 2);
  EXPECT_EQ(wait.milliseconds, 5000);
  EXPECT_EQ(script.commands[6].milliseconds, 250);
  EXPECT_EQ(script.commands[7].name, "ready");
  EXPECT_EQ(script.commands[8].name, "Z:\\tmp\\go.flag");
  EXPECT_EQ(script.commands[8].milliseconds, 3000);
  EXPECT_EQ(script.commands[10].name, "Wren.ocx");
  EXPECT_EQ(script.commands[12].name, "C:\\out\\face.bmp");
  const Command& load = script.commands[15];
  ASSERT_EQ(load.properties.size(), 2u);
  EXPECT_EQ(load.properties[0].first, "Caption");
  EXPECT_EQ(load.properties[0].second.text, u"abc");
  EXPECT_EQ(load.properties[1].second.integer, 7);
  EXPECT_EQ(script.commands[16].text, " two  blanks kept");
  EXPECT_EQ(script.commands[17].op, Op::Resources);
}

TEST(ParseScript, AnEventHandlerHoldsAWholeCommand) {
  const Script script = ParseOk(
      "on cardevent call GetCardNum\n"
      "on Ticked echo tick seen\n"
      "on Pinged call Echo \"in handler\" ref:ui1:9\n");
  ASSERT_EQ(script.commands.size(), 3u);
  const Command& on = script.commands[0];
  EXPECT_EQ(on.op, Op::On);
  EXPECT_EQ(on.name, "cardevent");
  ASSERT_TRUE(on.handler);
  EXPECT_EQ(on.handler->op, Op::Call);
  EXPECT_EQ(on.handler->name, "GetCardNum");
  EXPECT_EQ(on.handler->line, 1);
  EXPECT_EQ(script.commands[1].handler->text, "tick seen");
  ASSERT_EQ(script.commands[2].handler->args.size(), 2u);
  EXPECT_TRUE(script.commands[2].handler->args[1].byRef);
}

TEST(ParseScript, ATimerHoldsItsDelayAndAWholeCommand) {
  const Script script = ParseOk(
      "after 150 drop\n"
      "after 0 call FunGetEveData\n");
  ASSERT_EQ(script.commands.size(), 2u);
  const Command& after = script.commands[0];
  EXPECT_EQ(after.op, Op::After);
  EXPECT_EQ(after.milliseconds, 150);
  ASSERT_TRUE(after.handler);
  EXPECT_EQ(after.handler->op, Op::Drop);
  EXPECT_EQ(script.commands[1].milliseconds, 0);
  EXPECT_EQ(script.commands[1].handler->name, "FunGetEveData");
}

TEST(ParseScript, QuotedPathsMayHoldBlanks) {
  const Script script = ParseOk("draw \"C:\\\\My Files\\\\face.bmp\"\n");
  EXPECT_EQ(script.commands[0].name, "C:\\My Files\\face.bmp");
}

TEST(ParseScript, ReportsTheFirstBadLineAndWhy) {
  struct Case {
    const char* source;
    int line;
    const char* reason_part;
  };
  const Case cases[] = {
      {"create X\nfrobnicate now\n", 2, "unknown command: frobnicate"},
      {"# only\n\ncall\n", 3, "missing member name"},
      {"call M i2:99999\n", 1, "bad argument i2:99999: not a whole number from -32768"},
      {"pump\n", 1, "missing milliseconds"},
      {"pump -5\n", 1, "milliseconds"},
      {"pump 10 20\n", 1, "unexpected text: 20"},
      {"wait cardevent x 100\n", 1, "count"},
      {"wait cardevent 1\n", 1, "missing timeout"},
      {"release now\n", 1, "unexpected text: now"},
      {"on cardevent\n", 1, "missing command"},
      {"on cardevent fly\n", 1, "unknown command: fly"},
      {"on a on b echo x\n", 1, "another handler"},
      {"drop now\n", 1, "unexpected text: now"},
      {"after drop\n", 1, "milliseconds must be a whole number"},
      {"after 100\n", 1, "missing command"},
      {"after 100 on e echo x\n", 1, "cannot register"},
      {"after 100 after 5 drop\n", 1, "cannot register"},
      {"put Caption\n", 1, "put needs a value"},
      {"load Caption\n", 1, "name=value"},
      {"load =3\n", 1, "name=value"},
      {"load Count=ref:3\n", 1, "cannot be ref:"},
      {"echo ok\ncall M \"open\n", 2, "unclosed quote"},
      {"create\n", 1, "missing name"},
  };
  for (const auto& c : cases) {
    Script script;
    ScriptError error;
    EXPECT_FALSE(ParseScript(c.source, script, error)) << c.source;
    EXPECT_EQ(error.line, c.line) << c.source;
    EXPECT_NE(error.reason.find(c.reason_part), std::string::npos)
        << c.source << " gave: " << error.reason;
  }
}

TEST(ParseScript, AnEmptyScriptIsValid) {
  EXPECT_TRUE(ParseOk("").commands.empty());
  EXPECT_TRUE(ParseOk("\n\n# nothing\n").commands.empty());
}

}  // namespace
}  // namespace host
