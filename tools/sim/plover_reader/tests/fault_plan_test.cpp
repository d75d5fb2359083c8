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
  };
  for (const Case& c : cases) EXPECT_EQ(PlanWith(c.request, 5), c.pieces) << c.request;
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
                          "wobble", "silent now", "late 99999999999"}) {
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
