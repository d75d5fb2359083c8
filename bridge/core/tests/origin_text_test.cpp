#include "core/origin_text.h"

#include <gtest/gtest.h>

namespace bridge {
namespace {

using Origins = std::vector<std::string>;

TEST(OriginText, AValueSplitsAtSpacesTabsAndSemicolons) {
  EXPECT_EQ(SplitOrigins("https://a.example; https://b.example:8443\thttp://c.example"),
            (Origins{"https://a.example", "https://b.example:8443", "http://c.example"}));
  EXPECT_EQ(SplitOrigins(" ;; \t"), Origins{});
  EXPECT_EQ(SplitOrigins("https://only.example"), Origins{"https://only.example"});
}

TEST(OriginText, TheFileHasOneOriginALineAndComments) {
  const char file[] =
      "\xEF\xBB\xBF# the front desk's pages\r\n"
      "https://desk.example\r\n"
      "\n"
      "   https://ward.example:8443   # the ward's\n"
      "#https://old.example\n"
      "http://127.0.0.1:8080";  // no line break at the end
  EXPECT_EQ(OriginsOfFile(file),
            (Origins{"https://desk.example", "https://ward.example:8443", "http://127.0.0.1:8080"}));
}

TEST(OriginText, AnEmptyOrCommentOnlyFileAllowsNothing) {
  EXPECT_EQ(OriginsOfFile(""), Origins{});
  EXPECT_EQ(OriginsOfFile("# nothing yet\n\n"), Origins{});
}

}  // namespace
}  // namespace bridge
