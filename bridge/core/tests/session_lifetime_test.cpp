// A session's end and its order: release in creation order, a control never released
// under its own call, requests one at a time even when a control's wait hands in the
// next, no exception out of the session, and log lines without a call's data.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "core/session.h"
#include "fake_world.h"

namespace bridge::testing {
namespace {

using nlohmann::json;

TEST(ReleaseAll, ReleasesInCreationOrderAndLogsEach) {
  World world;
  world.Greet();
  for (int i = 0; i < 4; ++i) world.CreatePlover();
  world.Request(R"({"op":"release","id":5,"object":2})");
  world.log.lines.clear();
  world.session.ReleaseAll();
  EXPECT_EQ(world.host.released, (std::vector<std::uint32_t>{502, 501, 503, 504}));
  EXPECT_EQ(world.log.lines, (std::vector<std::string>{"connection 7 released object 1", "connection 7 released object 3",
                                                       "connection 7 released object 4"}));
  EXPECT_EQ(world.session.objects(), 0u);
  EXPECT_TRUE(world.host.alive.empty());
}

TEST(ReleaseAll, EndsTheSession) {
  World world;
  world.Greet();
  world.CreatePlover();
  world.session.ReleaseAll();
  world.out.sent.clear();
  world.session.OnMessage(R"({"op":"create","id":5,"progid":"PloverOCX.Plover"})");
  world.session.OnEvent(FakeHost::kFirstHandle, "cardEvent", {});
  EXPECT_TRUE(world.out.sent.empty());
  EXPECT_EQ(world.host.created.size(), 1u);
}

TEST(ReleaseAll, TheDestructorReleasesWhatIsLeft) {
  FakeHost host;
  FakeOutbox out;
  FakeLog log;
  {
    Session session(host, out, ControlList::Suite(), Limits{}, 3, log);
    session.OnMessage(R"({"op":"hello","id":1,"version":1})");
    session.OnMessage(R"({"op":"create","id":2,"progid":"PWren.Wren"})");
    session.OnMessage(R"({"op":"create","id":3,"progid":"PloverOCX.Plover"})");
  }
  EXPECT_EQ(host.released, (std::vector<std::uint32_t>{501, 502}));
  EXPECT_TRUE(host.alive.empty());
}

TEST(ReleaseAll, DuringACallWaitsUntilTheCallHasReturned) {
  World world;
  world.Greet();
  world.CreatePlover();
  world.CreatePlover();
  world.host.on_call = [&](const HostCall&) {
    // The page went away while the control waits for its reader.
    world.session.ReleaseAll();
    world.session.OnMessage(R"({"op":"call","id":11,"object":1,"method":"OpenPort1"})");
    return CallOutcome{"late", {}, {}, false};
  };
  world.out.sent.clear();
  world.session.OnMessage(R"({"op":"call","id":10,"object":2,"method":"OpenPort1"})");
  EXPECT_EQ(world.host.released_while_running, 0);
  EXPECT_EQ(world.host.released, (std::vector<std::uint32_t>{501, 502}));
  // The running call was answered; the frame handed in after the page left never ran.
  ASSERT_EQ(world.out.sent.size(), 1u);
  EXPECT_EQ(json::parse(world.out.sent[0])["id"], 10);
  EXPECT_EQ(world.host.calls.size(), 1u);
}

TEST(Order, AFrameHandedInDuringACallRunsAfterItsReply) {
  World world;
  world.Greet();
  world.CreatePlover();
  int depth = 0;
  world.host.on_call = [&](const HostCall& call) {
    ++depth;
    if (call.member == "First") {
      world.session.OnMessage(R"({"op":"call","id":21,"object":1,"method":"Second"})");
      world.session.OnMessage(R"({"op":"release","id":22,"object":1})");
      EXPECT_EQ(world.host.calls.size(), 1u) << "the second call ran inside the first";
      EXPECT_TRUE(world.host.released.empty());
    }
    --depth;
    return CallOutcome{call.member, {}, {}, false};
  };
  world.out.sent.clear();
  world.session.OnMessage(R"({"op":"call","id":20,"object":1,"method":"First"})");
  EXPECT_EQ(world.host.deepest, 1);
  const std::vector<json> sent = world.Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0]["id"], 20);
  EXPECT_EQ(sent[0]["result"], "First");
  EXPECT_EQ(sent[1]["id"], 21);
  EXPECT_EQ(sent[1]["result"], "Second");
  EXPECT_EQ(sent[2]["id"], 22);
  EXPECT_EQ(world.host.released, std::vector<std::uint32_t>{501});
}

TEST(Exceptions, AHostThatThrowsDoesNotStopTheSession) {
  World world;
  world.Greet();
  world.CreatePlover();
  world.host.on_call = [](const HostCall& call) -> CallOutcome {
    if (call.member == "Boom") throw std::runtime_error("broken host");
    return CallOutcome{1, {}, {}, false};
  };
  EXPECT_NO_THROW(world.session.OnMessage(R"({"op":"call","id":3,"object":1,"method":"Boom"})"));
  EXPECT_EQ(world.Request(R"({"op":"call","id":4,"object":1,"method":"Fine"})")["result"], 1);
  // The box of a later call names its own object, not one left over from the throw.
  world.session.OnBox(0, "t", "c", "OK", "OK");
  EXPECT_TRUE(json::parse(world.out.sent.back())["object"].is_null());
}

TEST(Exceptions, OutOfMemoryIsALimitReplyWithTheId) {
  World world;
  world.Greet();
  world.CreatePlover();
  world.host.on_call = [](const HostCall&) -> CallOutcome { throw std::bad_alloc(); };
  const json reply = world.Request(R"({"op":"call","id":3,"object":1,"method":"Big"})");
  EXPECT_EQ(reply["id"], 3);
  EXPECT_EQ(reply["error"]["code"], "limit");
}

TEST(Log, NeverHoldsArgumentsResultsOrErrorTexts) {
  // A card session: what the page sends and the reader answers is personal data.
  const std::string secrets[] = {"4111111111111111", "SECRETKEY", "CARD-0042-9931", "holder name", "OpenPort1",
                                 "byref-value", "error-text"};
  World world;
  world.host.failing["Cardlet"] = -2147221164;
  world.host.on_call = [&](const HostCall& call) {
    world.session.OnEvent(call.handle, "cardEvent", {"CARD-0042-9931"});
    world.session.OnBox(call.handle, "holder name", "SECRETKEY", "OK", "OK");
    if (call.args.size() > 1) return CallOutcome{nullptr, {}, ScriptError{5, "error-text", "SECRETKEY"}, false};
    return CallOutcome{"CARD-0042-9931", {{0, "byref-value"}}, {}, false};
  };
  world.Greet();
  world.CreatePlover();
  world.Request(R"({"op":"create","id":3,"progid":"CARDLET.CardletCtrl.1"})");
  world.Request(R"({"op":"create","id":4,"progid":"SECRETKEY"})");
  world.Send(R"({"op":"call","id":5,"object":1,"method":"OpenPort1","args":["4111111111111111"]})");
  world.Send(R"({"op":"call","id":6,"object":1,"method":"OpenPort1","args":["SECRETKEY","holder name"]})");
  world.Request(R"({"op":"release","id":7,"object":1})");
  world.session.ReleaseAll();

  EXPECT_EQ(world.log.lines, (std::vector<std::string>{"connection 7 created object 1 (PloverOCX.Plover)",
                                                       "connection 7 could not create CARDLET.CardletCtrl.1: 0x80040154",
                                                       "connection 7 released object 1"}));
  for (const std::string& line : world.log.lines)
    for (const std::string& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace
}  // namespace bridge::testing
