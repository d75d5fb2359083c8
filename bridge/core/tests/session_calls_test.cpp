// hello, create, call and release as a page sees them, and what the host is handed.
#include <gtest/gtest.h>

#include <string>

#include "core/session.h"
#include "fake_world.h"

namespace bridge::testing {
namespace {

using nlohmann::json;

TEST(Hello, ListsTheSuitesControls) {
  World world;
  const json reply = world.Request(R"({"op":"hello","id":1,"version":1})");
  EXPECT_EQ(reply["id"], 1);
  EXPECT_EQ(reply["result"]["version"], 1);
  const json& controls = reply["result"]["controls"];
  ASSERT_EQ(controls.size(), ControlList::Suite().entries().size());
  EXPECT_TRUE(std::find(controls.begin(), controls.end(),
                        json{{"name", "Plover"},
                             {"progid", "PloverOCX.Plover"},
                             {"clsid", "{B56F7942-B054-416C-9BF8-C7339EB593D1}"}}) != controls.end())
      << controls.dump();
  // On the wire, the keys in the order the protocol shows them.
  const std::string start = R"({"type":"reply","id":1,"result":{"version":1,"controls":[{"name":")" +
                            ControlList::Suite().entries()[0].name + R"(","progid":")";
  EXPECT_EQ(world.out.sent[0].substr(0, start.size()), start);
}

TEST(Create, ReplyOnTheWire) {
  World world;
  world.Greet();
  world.out.sent.clear();
  world.session.OnMessage(R"({"op":"create","id":2,"progid":"PloverOCX.Plover"})");
  ASSERT_EQ(world.out.sent.size(), 1u);
  EXPECT_EQ(world.out.sent[0],
            R"({"type":"reply","id":2,"result":{"object":1,"members":[{"name":"OpenPort1","kind":"method"},)"
            R"({"name":"Caption","kind":"get"},{"name":"Caption","kind":"put"}],"events":["cardEvent"]}})");
}

TEST(Create, ByProgIdOrClsidInAnySpelling) {
  const char* names[] = {"PloverOCX.Plover", "ploverocx.plover", "PLOVEROCX.PLOVER",
                         "{B56F7942-B054-416C-9BF8-C7339EB593D1}", "{b56f7942-b054-416c-9bf8-c7339eb593d1}",
                         "B56F7942-B054-416C-9BF8-C7339EB593D1"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    World world;
    world.Greet();
    const json reply = world.Request(std::string(R"({"op":"create","id":2,"progid":")") + name + "\"}");
    EXPECT_EQ(reply["result"]["object"], 1);
    EXPECT_EQ(world.host.created, std::vector<std::string>{"Plover"});
  }
}

TEST(Create, FailureCarriesTheHresultAndIsLogged) {
  World world;
  world.host.failing["Cardlet"] = -2147221164;  // REGDB_E_CLASSNOTREG
  world.Greet();
  const json reply = world.Request(R"({"op":"create","id":2,"progid":"CARDLET.CardletCtrl.1"})");
  EXPECT_EQ(reply["error"]["code"], "create-failed");
  EXPECT_EQ(reply["error"]["number"], -2147221164);
  EXPECT_EQ(reply["error"]["source"], "devicebridge");
  EXPECT_EQ(world.session.objects(), 0u);
  ASSERT_EQ(world.log.lines.size(), 1u);
  EXPECT_EQ(world.log.lines[0], "connection 7 could not create CARDLET.CardletCtrl.1: 0x80040154");
}

TEST(Create, AFailureWithoutAnHresultIsStillAFailure) {
  World world;
  world.host.failing["Cardlet"] = 0;
  world.Greet();
  const json reply = world.Request(R"({"op":"create","id":2,"progid":"CARDLET.CardletCtrl.1"})");
  EXPECT_EQ(reply["error"]["code"], "create-failed");
  EXPECT_EQ(reply["error"]["number"], -2147467259);  // E_FAIL
}

struct ArgumentCase {
  const char* json_text;
  json::value_t type;  // as the host receives it
  json value;
};

TEST(Call, ArgumentsReachTheHostAsScriptValues) {
  const ArgumentCase cases[] = {
      {R"("7")", json::value_t::string, "7"},
      {R"("")", json::value_t::string, ""},
      {R"("\u00e9\u4e2d")", json::value_t::string, "\xc3\xa9\xe4\xb8\xad"},
      {"true", json::value_t::boolean, true},
      {"null", json::value_t::null, nullptr},
      {"9600", json::value_t::number_integer, 9600},
      {"0", json::value_t::number_integer, 0},
      {"-2147483648", json::value_t::number_integer, -2147483648LL},
      {"2147483647", json::value_t::number_integer, 2147483647},
      {"2147483648", json::value_t::number_float, 2147483648.0},
      {"-2147483649", json::value_t::number_float, -2147483649.0},
      {"18446744073709551615", json::value_t::number_float, 18446744073709551615.0},
      {"3.0", json::value_t::number_integer, 3},
      {"-0.0", json::value_t::number_integer, 0},
      {"1e3", json::value_t::number_integer, 1000},
      {"1.5", json::value_t::number_float, 1.5},
      {"4e9", json::value_t::number_float, 4e9},
  };
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.json_text);
    World world;
    world.Greet();
    world.CreatePlover();
    const json reply = world.Request(std::string(R"({"op":"call","id":3,"object":1,"method":"OpenPort1","args":[)") +
                                     c.json_text + "]}");
    ASSERT_TRUE(reply.contains("result")) << reply.dump();
    ASSERT_EQ(world.host.calls.size(), 1u);
    ASSERT_EQ(world.host.calls[0].args.size(), 1u);
    const Value& arg = world.host.calls[0].args[0];
    EXPECT_EQ(arg.type(), c.type) << arg.dump();
    EXPECT_EQ(arg, c.value);
  }
}

TEST(Call, HandleMemberKindAndArgumentOrderReachTheHost) {
  struct KindCase {
    const char* field;
    MemberKind kind;
  };
  const KindCase cases[] = {{"", MemberKind::kMethod},
                            {R"(,"kind":"method")", MemberKind::kMethod},
                            {R"(,"kind":"get")", MemberKind::kGet},
                            {R"(,"kind":"put")", MemberKind::kPut}};
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.field);
    World world;
    world.Greet();
    world.CreatePlover();
    world.CreatePlover();
    world.Request(std::string(R"({"op":"call","id":3,"object":2,"method":"Caption","args":["a",2,false])") +
                  c.field + "}");
    ASSERT_EQ(world.host.calls.size(), 1u);
    EXPECT_EQ(world.host.calls[0].handle, FakeHost::kFirstHandle + 1);
    EXPECT_EQ(world.host.calls[0].kind, c.kind);
    EXPECT_EQ(world.host.calls[0].member, "Caption");
    EXPECT_EQ(json(world.host.calls[0].args), json::parse(R"(["a",2,false])"));
  }
}

TEST(Call, NoArgsAndEmptyArgsAreACallWithoutArguments) {
  World world;
  world.Greet();
  world.CreatePlover();
  world.Request(R"({"op":"call","id":3,"object":1,"method":"OpenPort1"})");
  world.Request(R"({"op":"call","id":4,"object":1,"method":"OpenPort1","args":[]})");
  ASSERT_EQ(world.host.calls.size(), 2u);
  EXPECT_TRUE(world.host.calls[0].args.empty());
  EXPECT_TRUE(world.host.calls[1].args.empty());
}

struct OutcomeCase {
  const char* what;
  CallOutcome outcome;
  std::string reply;  // exactly as sent
};

CallOutcome Result(Value result, std::vector<std::pair<std::size_t, Value>> byref = {}) {
  CallOutcome outcome;
  outcome.result = std::move(result);
  outcome.byref = std::move(byref);
  return outcome;
}

CallOutcome Raised(std::int32_t number, std::string description, std::string source) {
  CallOutcome outcome;
  outcome.error = ScriptError{number, std::move(description), std::move(source)};
  outcome.byref = {{0, "left"}};  // a failed call's by-reference values are not the page's
  return outcome;
}

TEST(Call, OutcomesOnTheWire) {
  const OutcomeCase cases[] = {
      {"no value", Result(nullptr), R"({"type":"reply","id":3,"result":null})"},
      {"a string", Result("0A1B2C3D"), R"({"type":"reply","id":3,"result":"0A1B2C3D"})"},
      {"an integer", Result(-5), R"({"type":"reply","id":3,"result":-5})"},
      {"a double", Result(2.5), R"({"type":"reply","id":3,"result":2.5})"},
      {"a boolean", Result(true), R"({"type":"reply","id":3,"result":true})"},
      {"UTF-8 text", Result("\xe4\xb8\xad"), "{\"type\":\"reply\",\"id\":3,\"result\":\"\xe4\xb8\xad\"}"},
      {"text that is not UTF-8", Result("ab\xff\xfe" "c"),
       "{\"type\":\"reply\",\"id\":3,\"result\":\"ab\xef\xbf\xbd\xef\xbf\xbd" "c\"}"},
      {"a control character", Result("a\nb"), R"({"type":"reply","id":3,"result":"a\nb"})"},
      {"by-reference values", Result(0, {{1, "FFFF"}, {3, 12}}),
       R"({"type":"reply","id":3,"result":0,"byref":{"1":"FFFF","3":12}})"},
      {"a run-time error", Raised(-2146828279, "Subscript out of range", "Plover"),
       R"({"type":"reply","id":3,"error":{"number":-2146828279,"description":"Subscript out of range","source":"Plover"}})"},
      {"an error whose text is not UTF-8", Raised(-2146828275, "bad\xc3", "P\xff"),
       "{\"type\":\"reply\",\"id\":3,\"error\":{\"number\":-2146828275,\"description\":\"bad\xef\xbf\xbd\","
       "\"source\":\"P\xef\xbf\xbd\"}}"},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    world.host.on_call = [&](const HostCall&) { return c.outcome; };
    world.Greet();
    world.CreatePlover();
    world.out.sent.clear();
    world.session.OnMessage(R"({"op":"call","id":3,"object":1,"method":"OpenPort1"})");
    ASSERT_EQ(world.out.sent.size(), 1u);
    EXPECT_EQ(world.out.sent[0], c.reply);
  }
}

TEST(Release, ClosesTheControlAndForgetsItsNumber) {
  World world;
  world.Greet();
  world.CreatePlover();
  world.CreatePlover();
  world.out.sent.clear();
  world.session.OnMessage(R"({"op":"release","id":4,"object":1})");
  ASSERT_EQ(world.out.sent.size(), 1u);
  EXPECT_EQ(world.out.sent[0], R"({"type":"reply","id":4,"result":null})");
  EXPECT_EQ(world.host.released, std::vector<std::uint32_t>{FakeHost::kFirstHandle});
  EXPECT_EQ(world.session.objects(), 1u);
  EXPECT_EQ(world.Request(R"({"op":"release","id":5,"object":1})")["error"]["code"], "unknown-object");
  EXPECT_EQ(world.Request(R"({"op":"call","id":6,"object":1,"method":"OpenPort1"})")["error"]["code"],
            "unknown-object");
  EXPECT_TRUE(world.Request(R"({"op":"call","id":7,"object":2,"method":"OpenPort1"})").contains("result"));
}

TEST(Connections, ObjectNumbersAreTheConnectionsOwn) {
  FakeHost host;  // one host behind both, as one process hosts every page's controls
  FakeOutbox outA, outB;
  FakeLog log;
  const Limits limits;
  Session a(host, outA, ControlList::Suite(), limits, 1, log);
  Session b(host, outB, ControlList::Suite(), limits, 2, log);
  a.OnMessage(R"({"op":"hello","id":1,"version":1})");
  b.OnMessage(R"({"op":"hello","id":1,"version":1})");
  a.OnMessage(R"({"op":"create","id":2,"progid":"PloverOCX.Plover"})");
  ASSERT_EQ(json::parse(outA.sent.back())["result"]["object"], 1);

  // Page B names A's object 1: it names nothing of B's, and A's control is untouched.
  b.OnMessage(R"({"op":"call","id":3,"object":1,"method":"OpenPort1"})");
  EXPECT_EQ(json::parse(outB.sent.back())["error"]["code"], "unknown-object");
  b.OnMessage(R"({"op":"release","id":4,"object":1})");
  EXPECT_EQ(json::parse(outB.sent.back())["error"]["code"], "unknown-object");
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(host.released.empty());

  // B's own first object is its 1, a control of its own.
  b.OnMessage(R"({"op":"create","id":5,"progid":"PloverOCX.Plover"})");
  EXPECT_EQ(json::parse(outB.sent.back())["result"]["object"], 1);
  b.OnMessage(R"({"op":"call","id":6,"object":1,"method":"OpenPort1"})");
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].handle, FakeHost::kFirstHandle + 1);
  b.ReleaseAll();
  EXPECT_EQ(host.released, std::vector<std::uint32_t>{FakeHost::kFirstHandle + 1});
  EXPECT_EQ(a.objects(), 1u);
}

}  // namespace
}  // namespace bridge::testing
