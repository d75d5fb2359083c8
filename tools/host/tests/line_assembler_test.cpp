#include "line_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

std::vector<std::string> Lines(LineAssembler& lines) {
  std::vector<std::string> out;
  std::string line;
  while (lines.NextLine(line)) out.push_back(line);
  return out;
}

TEST(LineAssembler, HoldsAPartialLineUntilItsEndArrives) {
  LineAssembler lines;
  lines.Append("result\tA\ti4:1\nevent\tTi");
  EXPECT_EQ(Lines(lines), std::vector<std::string>{"result\tA\ti4:1\n"});
  lines.Append("cked\ti4:1\n");
  lines.Append("\n");
  EXPECT_EQ(Lines(lines), (std::vector<std::string>{"event\tTicked\ti4:1\n", "\n"}));
  EXPECT_EQ(lines.TakeRest(), "");
}

TEST(LineAssembler, HandsBackALastLineWithoutItsNewline) {
  LineAssembler lines;
  lines.Append("done");
  EXPECT_TRUE(Lines(lines).empty());
  lines.Append("\nhalf");
  EXPECT_EQ(Lines(lines), std::vector<std::string>{"done\n"});
  EXPECT_EQ(lines.TakeRest(), "half");
  EXPECT_EQ(lines.TakeRest(), "");
}

}  // namespace
}  // namespace host
