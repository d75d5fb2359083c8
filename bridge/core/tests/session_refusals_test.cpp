// The bridge's own refusals: one reply each, with the code and number a page reads, and
// nothing reaching the controls.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/session.h"
#include "fake_world.h"

namespace bridge::testing {
namespace {

using nlohmann::json;

struct RefusalCase {
  const char* what;
  std::string frame;
  const char* code;
  std::int64_t number;
  std::optional<std::int64_t> id;  // empty: the reply's id is null
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

void ExpectRefusal(const json& reply, const RefusalCase& c) {
  EXPECT_EQ(reply["type"], "reply");
  if (c.id) {
    EXPECT_EQ(reply["id"], *c.id);
  } else {
    EXPECT_TRUE(reply["id"].is_null()) << reply.dump();
  }
  ASSERT_TRUE(reply.contains("error")) << reply.dump();
  EXPECT_FALSE(reply.contains("result"));
  EXPECT_EQ(reply["error"]["code"], c.code) << reply.dump();
  EXPECT_EQ(reply["error"]["number"], c.number);
  EXPECT_EQ(reply["error"]["source"], "devicebridge");
  EXPECT_TRUE(reply["error"]["description"].is_string());
  EXPECT_FALSE(reply["error"]["description"].get<std::string>().empty());
}

constexpr std::int64_t kInvalidArg = -2147024809;
constexpr std::int64_t kNotImpl = -2147467263;
constexpr std::int64_t kUnexpected = -2147418113;
constexpr std::int64_t kAccessDenied = -2147024891;
constexpr std::int64_t kUnknownName = -2147352570;
constexpr std::int64_t kTypeMismatch = -2147352571;
constexpr std::int64_t kOutOfMemory = -2147024882;

// Requests after a successful hello, with one Plover made (object 1).
const RefusalCase kAfterHello[] = {
    {"not JSON", "op=create", "bad-json", kInvalidArg, std::nullopt},
    {"an empty frame", "", "bad-json", kInvalidArg, std::nullopt},
    {"a JSON array", R"([{"op":"hello","id":1}])", "bad-json", kInvalidArg, std::nullopt},
    {"a JSON string", R"("hello")", "bad-json", kInvalidArg, std::nullopt},
    {"truncated", R"({"op":"release","id":5,"object":1)", "bad-json", kInvalidArg, std::nullopt},
    {"two objects", R"({"op":"release","id":5,"object":1}{})", "bad-json", kInvalidArg, std::nullopt},
    {"invalid UTF-8 in a string", "{\"op\":\"create\",\"id\":5,\"progid\":\"Plover\xff\"}", "bad-json", kInvalidArg,
     std::nullopt},
    {"an overlong UTF-8 slash", "{\"op\":\"create\",\"id\":5,\"progid\":\"\xc0\xaf\"}", "bad-json", kInvalidArg,
     std::nullopt},
    {"a number too large for a double", R"({"op":"call","id":5,"object":1,"method":"A","args":[1e400]})", "bad-json",
     kInvalidArg, std::nullopt},
    {"no id", R"({"op":"release","object":1})", "bad-request", kInvalidArg, std::nullopt},
    {"id a string", R"({"op":"release","id":"5","object":1})", "bad-request", kInvalidArg, std::nullopt},
    {"id negative", R"({"op":"release","id":-1,"object":1})", "bad-request", kInvalidArg, std::nullopt},
    {"id past 2^31-1", R"({"op":"release","id":2147483648,"object":1})", "bad-request", kInvalidArg, std::nullopt},
    {"id a fraction", R"({"op":"release","id":5.5,"object":1})", "bad-request", kInvalidArg, std::nullopt},
    {"id null", R"({"op":"release","id":null,"object":1})", "bad-request", kInvalidArg, std::nullopt},
    {"no op", R"({"id":5,"object":1})", "bad-request", kInvalidArg, 5},
    {"op a number", R"({"op":3,"id":5})", "bad-request", kInvalidArg, 5},
    {"op unknown", R"({"op":"destroy","id":5,"object":1})", "unknown-op", kNotImpl, 5},
    {"op in upper case", R"({"op":"RELEASE","id":5,"object":1})", "unknown-op", kNotImpl, 5},
    {"an unknown field", R"({"op":"release","id":5,"object":1,"force":true})", "bad-request", kInvalidArg, 5},
    {"a field of another op", R"({"op":"release","id":5,"object":1,"method":"A"})", "bad-request", kInvalidArg, 5},
    {"create without progid", R"({"op":"create","id":5})", "bad-request", kInvalidArg, 5},
    {"progid a number", R"({"op":"create","id":5,"progid":7})", "bad-request", kInvalidArg, 5},
    {"call without method", R"({"op":"call","id":5,"object":1})", "bad-request", kInvalidArg, 5},
    {"call without object", R"({"op":"call","id":5,"method":"OpenPort1"})", "bad-request", kInvalidArg, 5},
    {"object a string", R"({"op":"call","id":5,"object":"1","method":"OpenPort1"})", "bad-request", kInvalidArg, 5},
    {"object a fraction", R"({"op":"release","id":5,"object":1.5})", "bad-request", kInvalidArg, 5},
    {"args an object", R"({"op":"call","id":5,"object":1,"method":"OpenPort1","args":{"0":"7"}})", "bad-request",
     kInvalidArg, 5},
    {"args null", R"({"op":"call","id":5,"object":1,"method":"OpenPort1","args":null})", "bad-request", kInvalidArg, 5},
    {"kind unknown", R"({"op":"call","id":5,"object":1,"method":"Caption","kind":"set"})", "bad-request", kInvalidArg,
     5},
    {"kind a number", R"({"op":"call","id":5,"object":1,"method":"Caption","kind":1})", "bad-request", kInvalidArg, 5},
    {"a second hello", R"({"op":"hello","id":5,"version":1})", "hello-first", kUnexpected, 5},
    {"a ProgID outside the suite", R"({"op":"create","id":5,"progid":"WScript.Shell"})", "not-allowed",
     kAccessDenied, 5},
    {"a CLSID outside the suite", R"({"op":"create","id":5,"progid":"{72C24DD5-D70A-438B-8A42-98424B88AFB8}"})",
     "not-allowed", kAccessDenied, 5},
    {"a suite ProgID with a blank", R"({"op":"create","id":5,"progid":"PloverOCX.Plover "})", "not-allowed",
     kAccessDenied, 5},
    {"an empty ProgID", R"({"op":"create","id":5,"progid":""})", "not-allowed", kAccessDenied, 5},
    {"call of no object", R"({"op":"call","id":5,"object":2,"method":"OpenPort1"})", "unknown-object", kInvalidArg,
     5},
    {"call of object 0", R"({"op":"call","id":5,"object":0,"method":"OpenPort1"})", "unknown-object", kInvalidArg, 5},
    {"call of a negative object", R"({"op":"call","id":5,"object":-1,"method":"OpenPort1"})", "unknown-object",
     kInvalidArg, 5},
    {"call of an object past 32 bits", R"({"op":"call","id":5,"object":4294967297,"method":"OpenPort1"})",
     "unknown-object", kInvalidArg, 5},
    {"call of the host's handle", R"({"op":"call","id":5,"object":501,"method":"OpenPort1"})", "unknown-object",
     kInvalidArg, 5},
    {"release of no object", R"({"op":"release","id":5,"object":9})", "unknown-object", kInvalidArg, 5},
    {"an array argument", R"({"op":"call","id":5,"object":1,"method":"OpenPort1","args":["7",[1]]})",
     "bad-argument", kTypeMismatch, 5},
    {"an object argument", R"({"op":"call","id":5,"object":1,"method":"OpenPort1","args":[{"port":7}]})",
     "bad-argument", kTypeMismatch, 5},
    // As deep as a frame of the largest size can nest: read and dropped without recursion.
    {"arrays nested 32000 deep", std::string(32000, '[') + std::string(32000, ']'), "bad-json", kInvalidArg,
     std::nullopt},
    {"an argument nested 32000 deep",
     R"({"op":"call","id":5,"object":1,"method":"OpenPort1","args":[)" + std::string(32000, '[') +
         std::string(32000, ']') + "]}",
     "bad-argument", kTypeMismatch, 5},
};

class AfterHello : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(AfterHello, IsRefusedWithOneReplyAndReachesNoControl) {
  World world;
  world.Greet();
  ASSERT_EQ(world.CreatePlover(), 1u);
  const std::size_t created = world.host.created.size();

  const json reply = world.Request(GetParam().frame);

  ExpectRefusal(reply, GetParam());
  EXPECT_EQ(world.host.created.size(), created);
  EXPECT_TRUE(world.host.calls.empty());
  EXPECT_TRUE(world.host.released.empty());
  EXPECT_TRUE(world.out.closes.empty());
  EXPECT_EQ(world.session.objects(), 1u);
  // The session goes on serving.
  EXPECT_TRUE(world.Request(R"({"op":"call","id":6,"object":1,"method":"OpenPort1"})").contains("result"));
}

INSTANTIATE_TEST_SUITE_P(Refusals, AfterHello, ::testing::ValuesIn(kAfterHello));

const RefusalCase kBeforeHello[] = {
    {"create", R"({"op":"create","id":3,"progid":"PloverOCX.Plover"})", "hello-first", kUnexpected, 3},
    {"call", R"({"op":"call","id":3,"object":1,"method":"OpenPort1"})", "hello-first", kUnexpected, 3},
    {"release", R"({"op":"release","id":3,"object":1})", "hello-first", kUnexpected, 3},
    {"not JSON", "hello", "bad-json", kInvalidArg, std::nullopt},
    {"an unknown op", R"({"op":"bye","id":3})", "unknown-op", kNotImpl, 3},
    {"hello without version", R"({"op":"hello","id":3})", "bad-request", kInvalidArg, 3},
    {"hello with version a string", R"({"op":"hello","id":3,"version":"1"})", "bad-request", kInvalidArg, 3},
    {"hello with an unknown field", R"({"op":"hello","id":3,"version":1,"client":"x"})", "bad-request", kInvalidArg,
     3},
};

class BeforeHello : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BeforeHello, IsRefusedAndHelloStillWorksAfter) {
  World world;
  ExpectRefusal(world.Request(GetParam().frame), GetParam());
  EXPECT_TRUE(world.host.created.empty());
  EXPECT_TRUE(world.out.closes.empty());
  EXPECT_EQ(world.Request(R"({"op":"hello","id":4,"version":1})")["result"]["version"], 1);
}

INSTANTIATE_TEST_SUITE_P(Refusals, BeforeHello, ::testing::ValuesIn(kBeforeHello));

TEST(Version, OtherThanOneIsRefusedAndClosesTheConnection) {
  for (const char* version : {"2", "0", "1.5", "-1"}) {
    SCOPED_TRACE(version);
    World world;
    const json reply = world.Request(std::string(R"({"op":"hello","id":3,"version":)") + version + "}");
    ExpectRefusal(reply, {"version", "", "version", kUnexpected, 3});
    ASSERT_EQ(world.out.closes.size(), 1u);
    EXPECT_EQ(world.out.closes[0].first, 1002);
    // Nothing more is answered on a connection that is closing.
    EXPECT_TRUE(world.Send(R"({"op":"hello","id":4,"version":1})").empty());
  }
}

TEST(Version, OneWrittenAsADoubleIsVersionOne) {
  World world;
  EXPECT_EQ(world.Request(R"({"op":"hello","id":3,"version":1.0})")["result"]["version"], 1);
}

TEST(Limit, SixteenObjectsAConnectionThenLimitUntilOneIsReleased) {
  World world;
  world.Greet();
  for (std::uint32_t n = 1; n <= 16; ++n) ASSERT_EQ(world.CreatePlover(), n);
  const json refused = world.Request(R"({"op":"create","id":50,"progid":"PloverOCX.Plover"})");
  ExpectRefusal(refused, {"limit", "", "limit", kOutOfMemory, 50});
  EXPECT_EQ(world.host.created.size(), 16u);

  world.Request(R"({"op":"release","id":51,"object":4})");
  // Numbers are never given twice: the next object is 17, not the 4 just released.
  EXPECT_EQ(world.CreatePlover(), 17u);
  ExpectRefusal(world.Request(R"({"op":"call","id":52,"object":4,"method":"OpenPort1"})"),
                {"reused", "", "unknown-object", kInvalidArg, 52});
}

TEST(Limit, FollowsTheLimitsGiven) {
  FakeHost host;
  FakeOutbox out;
  FakeLog log;
  Limits limits;
  limits.objects = 2;
  Session session(host, out, ControlList::Suite(), limits, 1, log);
  session.OnMessage(R"({"op":"hello","id":1,"version":1})");
  for (int id = 2; id <= 4; ++id)
    session.OnMessage(R"({"op":"create","id":)" + std::to_string(id) + R"(,"progid":"PloverOCX.Plover"})");
  EXPECT_EQ(host.created.size(), 2u);
  EXPECT_EQ(json::parse(out.sent.back())["error"]["code"], "limit");
}

struct PendingCase {
  const char* what;
  std::string frame;
  std::optional<std::int64_t> id;
};

TEST(PendingLimitReply, EchoesTheIdWhenTheFrameHasOneElseNull) {
  const PendingCase cases[] = {
      {"a call", R"({"op":"call","id":77,"object":1,"method":"OpenPort1","args":["7"]})", 77},
      {"an unknown op", R"({"op":"dance","id":12})", 12},
      {"an id alone", R"({"id":2147483647})", 2147483647},
      {"not JSON", "{\"op\":\"call\",\"id\":77", std::nullopt},
      {"invalid UTF-8", "{\"id\":77,\"x\":\"\xfe\"}", std::nullopt},
      {"no id", R"({"op":"call"})", std::nullopt},
      {"id negative", R"({"op":"call","id":-4})", std::nullopt},
      {"an array", "[77]", std::nullopt},
  };
  for (const PendingCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefusal(json::parse(Session::PendingLimitReply(c.frame)), {c.what, "", "limit", kOutOfMemory, c.id});
  }
}

TEST(UnknownMember, TheHostsVerdictIsTheRefusal) {
  World world;
  world.host.on_call = [](const HostCall&) {
    CallOutcome outcome;
    outcome.unknown_member = true;
    return outcome;
  };
  world.Greet();
  world.CreatePlover();
  const json reply = world.Request(R"({"op":"call","id":9,"object":1,"method":"FormatDisk"})");
  ExpectRefusal(reply, {"unknown member", "", "unknown-member", kUnknownName, 9});
  EXPECT_NE(reply["error"]["description"].get<std::string>().find("FormatDisk"), std::string::npos);
}

}  // namespace
}  // namespace bridge::testing
