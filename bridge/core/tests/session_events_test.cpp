// Events and boxes: mapped from the host's handles to the page's object numbers and sent
// at once, so what a control fired during a call arrives before the call's reply.
#include <gtest/gtest.h>

#include <string>

#include "core/session.h"
#include "fake_world.h"

namespace bridge::testing {
namespace {

using nlohmann::json;

TEST(Events, FiredDuringACallArriveBeforeItsReplyInOrder) {
  World world;
  world.Greet();
  world.CreatePlover();
  world.CreatePlover();
  world.host.on_call = [&](const HostCall& call) {
    world.session.OnEvent(call.handle, "cardEvent", {});
    world.session.OnEvent(FakeHost::kFirstHandle, "dataEvent", {"0A1B", 3, true, nullptr});
    return CallOutcome{"done", {}, {}, false};
  };
  world.out.sent.clear();
  world.session.OnMessage(R"({"op":"call","id":9,"object":2,"method":"OpenPort1"})");
  ASSERT_EQ(world.out.sent.size(), 3u);
  EXPECT_EQ(world.out.sent[0], R"({"type":"event","object":2,"name":"cardEvent","args":[]})");
  EXPECT_EQ(world.out.sent[1], R"({"type":"event","object":1,"name":"dataEvent","args":["0A1B",3,true,null]})");
  EXPECT_EQ(world.out.sent[2], R"({"type":"reply","id":9,"result":"done"})");
}

TEST(Events, BetweenCallsGoOutAtOnce) {
  World world;
  world.Greet();
  world.CreatePlover();
  world.out.sent.clear();
  world.session.OnEvent(FakeHost::kFirstHandle, "cardEvent", {});
  ASSERT_EQ(world.out.sent.size(), 1u);
  EXPECT_EQ(json::parse(world.out.sent[0])["object"], 1);
}

TEST(Events, OfNoObjectOfThePageAreDropped) {
  World world;
  world.Greet();
  world.CreatePlover();
  world.CreatePlover();
  world.Request(R"({"op":"release","id":5,"object":1})");
  world.out.sent.clear();
  world.session.OnEvent(FakeHost::kFirstHandle, "cardEvent", {});      // released
  world.session.OnEvent(FakeHost::kFirstHandle + 7, "cardEvent", {});  // never made here
  world.session.OnEvent(0, "cardEvent", {});
  EXPECT_TRUE(world.out.sent.empty());
}

TEST(Events, ArgumentTextThatIsNotUtf8IsReplaced) {
  World world;
  world.Greet();
  world.CreatePlover();
  world.out.sent.clear();
  world.session.OnEvent(FakeHost::kFirstHandle, "ev\x80", {"\xc3("});
  ASSERT_EQ(world.out.sent.size(), 1u);
  EXPECT_EQ(world.out.sent[0],
            "{\"type\":\"event\",\"object\":1,\"name\":\"ev\xef\xbf\xbd\",\"args\":[\"\xef\xbf\xbd(\"]}");
}

TEST(Boxes, OnTheWireWithTheObjectNamed) {
  World world;
  world.Greet();
  world.CreatePlover();
  world.out.sent.clear();
  world.session.OnBox(FakeHost::kFirstHandle, "Sector out of range", "Plover", "OKCancel", "OK");
  ASSERT_EQ(world.out.sent.size(), 1u);
  EXPECT_EQ(world.out.sent[0],
            R"({"type":"box","object":1,"text":"Sector out of range","caption":"Plover","buttons":"OKCancel","answer":"OK"})");
}

TEST(Boxes, WithoutAHandleNameTheObjectWhoseCallRunsOrNull) {
  World world;
  world.Greet();
  world.CreatePlover();
  world.CreatePlover();
  world.host.on_call = [&](const HostCall&) {
    world.session.OnBox(0, "during", "c", "OK", "OK");
    return CallOutcome{};
  };
  world.out.sent.clear();
  world.session.OnMessage(R"({"op":"call","id":9,"object":2,"method":"OpenPort1"})");
  world.session.OnBox(0, "after", "c", "OK", "OK");
  const std::vector<json> sent = world.Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0]["type"], "box");
  EXPECT_EQ(sent[0]["object"], 2);
  EXPECT_EQ(sent[1]["type"], "reply");
  EXPECT_EQ(sent[2]["text"], "after");
  EXPECT_TRUE(sent[2]["object"].is_null());
}

}  // namespace
}  // namespace bridge::testing
