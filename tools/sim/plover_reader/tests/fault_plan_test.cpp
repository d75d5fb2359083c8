#include "fault_plan.h"

#include <gtest/gtest.h>

namespace ploversim {

bool operator==(const Piece& a, const Piece& b) { return a.delayMs == b.delayMs && a.bytes == b.bytes; }

namespace {

const Bytes kReply{0xBB, 0xFF, 0x70, 0x01, 0x02, 0x03, 0x04, 0x0F};

std::vector<Piece> PlanWith(const std::string& request, uint32_t delay = 0) {
  std::string error;
  std::optional<Fault> fault = ParseFault(request, error);
  EXPECT_TRUE(fault) << request << ": " << error;
  FaultPlan plan;
  if (fault) plan.Set(*fault);
  return plan.Plan(kReply, delay);
}

TEST(FaultPlan, EachFaultShapesTheAnswer) {
  struct Case {
    std::string request;
    std::vector<Piece> pieces;
  };
  const Case cases[] = {
      {"none", {{5, kReply}}},
      {"silent", {}},
      {"late 400", {{405, kReply}}},
      {"split 3 300", {{5, {0xBB, 0xFF, 0x70}}, {300, {0x01, 0x02, 0x03, 0x04, 0x0F}}}},
      {"split 20 300", {{5, kReply}}},
      {"garbage", {{5, {0x5A, 0x00, 0xA5, 0xBB, 0xFF, 0x70, 0x01, 0x02, 0x03, 0x04, 0x0F}}}},
      {"garbage 00 11", {{5, {0x00, 0x11, 0xBB, 0xFF, 0x70, 0x01, 0x02, 0x03, 0x04, 0x0F}}}},
      {"short 3", {{5, {0xBB, 0xFF, 0x70}}}},
      {"short 2", {{5, {0xBB, 0xFF}}}},
      {"short 0", {}},
      {"dribble 200", {{5, {0xBB}}, {200, {0xFF}}, {200, {0x70}}, {200, {0x01}}, {200, {0x02}},
                       {200, {0x03}}, {200, {0x04}}, {200, {0x0F}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlanWith(c.request, 5), c.pieces) << c.request;
}

TEST(FaultPlan, FloodGoesInFrontOfTheAnswer) {
  const std::vector<Piece> pieces = PlanWith("flood 1048576", 5);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].delayMs, 5u);
  ASSERT_EQ(pieces[0].bytes.size(), 1048576u + kReply.size());
  EXPECT_EQ(Bytes(pieces[0].bytes.begin(), pieces[0].bytes.begin() + 1048576), Noise(1048576));
  EXPECT_EQ(Bytes(pieces[0].bytes.end() - 8, pieces[0].bytes.end()), kReply);
}

TEST(FaultPlan, NoiseIsTheSameEveryTimeAndHasNoPeriod) {
  const Bytes noise = Noise(1 << 20);
  EXPECT_EQ(Bytes(noise.begin(), noise.begin() + 4), (Bytes{0x00, 0x5D, 0xD4, 0x0E}));
  EXPECT_EQ(Noise(1 << 20), noise);
  // A run lost or doubled anywhere shows: no shift of the sequence matches itself.
  for (size_t shift : {1u, 3u, 255u, 256u, 987u, 1023u, 1024u, 1597u, 4096u, 65536u}) {
    size_t same = 0;
    for (size_t i = 0; i + shift < 8192; ++i) same += noise[i] == noise[i + shift];
    EXPECT_LT(same, 8192u / 64) << "shift " << shift;
  }
  // Every byte value turns up about equally often.
  std::vector<size_t> seen(256);
  for (uint8_t b : noise) ++seen[b];
  for (size_t n : seen) EXPECT_GT(n, (1u << 20) / 256 / 2);
}

TEST(FaultPlan, OneShotUnlessAlways) {
  FaultPlan plan;
  std::string error;
  plan.Set(*ParseFault("silent", error));
  EXPECT_TRUE(plan.Plan(kReply, 0).empty());
  EXPECT_EQ(plan.Plan(kReply, 0).size(), 1u);

  plan.Set(*ParseFault("silent always", error));
  EXPECT_TRUE(plan.Plan(kReply, 0).empty());
  EXPECT_TRUE(plan.Plan(kReply, 0).empty());
  // A command without an answer does not use up a fault.
  plan.Set(*ParseFault("short 3", error));
  EXPECT_TRUE(plan.Plan({}, 0).empty());
  EXPECT_EQ(plan.Plan(kReply, 0)[0].bytes.size(), 3u);
}

TEST(FaultPlan, ReplacementAnswersOnceAndFaultsStillApply) {
  FaultPlan plan;
  std::string error;
  plan.ReplaceNextReply({0xBB, 0xFF, 0xA0, 0x1B});
  plan.Set(*ParseFault("short 3", error));
  EXPECT_EQ(plan.Plan(kReply, 0)[0].bytes, (Bytes{0xBB, 0xFF, 0xA0}));
  EXPECT_EQ(plan.Plan(kReply, 0)[0].bytes, kReply);
}

TEST(FaultPlan, RefusesMalformedRequests) {
  for (const char* bad : {"", "late", "late x", "late -5", "split 3", "short", "garbage zz",
                          "wobble", "silent now", "late 99999999999", "dribble", "flood", "flood 0",
                          "flood 16777217"}) {
    std::string error;
    EXPECT_FALSE(ParseFault(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(Hex, ParsesWithSeparatorsAndRefusesHalfBytes) {
  EXPECT_EQ(ParseHex("bb ff-70:0a"), (Bytes{0xBB, 0xFF, 0x70, 0x0A}));
  EXPECT_FALSE(ParseHex("BBF"));
  EXPECT_FALSE(ParseHex("BG"));
  EXPECT_EQ(ToHex({0x00, 0xAB}), "00AB");
}

}  // namespace
}  // namespace ploversim
