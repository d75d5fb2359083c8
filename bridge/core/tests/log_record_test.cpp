#include "core/log_record.h"

#include <gtest/gtest.h>

#include <string>

namespace bridge {
namespace {

TEST(LogRecord, Lines) {
  EXPECT_EQ(log::Listening(8787), "listening on 127.0.0.1:8787");
  EXPECT_EQ(log::Connected(12, "http://127.0.0.1:8787"), "connection 12 opened by origin \"http://127.0.0.1:8787\"");
  EXPECT_EQ(log::Refused("https://evil.test", "127.0.0.1:8787", "origin not allowed"),
            "refused origin \"https://evil.test\" with host \"127.0.0.1:8787\": origin not allowed");
  EXPECT_EQ(log::Created(3, 2, "PWren.Wren"), "connection 3 created object 2 (PWren.Wren)");
  EXPECT_EQ(log::CreateFailed(3, "PWren.Wren", -2147221164), "connection 3 could not create PWren.Wren: 0x80040154");
  EXPECT_EQ(log::CreateFailed(3, "PWren.Wren", 5), "connection 3 could not create PWren.Wren: 0x00000005");
  EXPECT_EQ(log::StepFailed(3, "PloverOCX.Plover", "activate", -2147467259),
            "connection 3 embedding PloverOCX.Plover: step activate failed: 0x80004005");
  EXPECT_EQ(log::Released(18446744073709551615ull, 4294967295u),
            "connection 18446744073709551615 released object 4294967295");
  EXPECT_EQ(log::Closed(3, "the page went away"), "connection 3 closed: the page went away");
}

TEST(LogRecord, TextFromAPageCannotForgeALine) {
  const std::string origin = "https://a.test\r\n2027-01-01 connection 1 opened by origin \"x\"";
  const std::string line = log::Refused(origin, std::string("h\0\x1b[2J\xff\"\\", 9), "origin not allowed");
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find('\r'), std::string::npos);
  EXPECT_EQ(line,
            "refused origin \"https://a.test\\x0d\\x0a2027-01-01 connection 1 opened by origin \\\"x\\\"\" with host "
            "\"h\\x00\\x1b[2J\\xff\\\"\\\\\": origin not allowed");
}

TEST(LogRecord, LongHeadersAreCut) {
  const std::string line = log::Connected(1, std::string(100000, 'a'));
  EXPECT_LT(line.size(), 400u);
  EXPECT_EQ(line.substr(line.size() - 4), "...\"");
}

}  // namespace
}  // namespace bridge
