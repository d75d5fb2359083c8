#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bridge {
namespace {

TEST(CommandLine, NothingGivenIsTheDefaults) {
  const ParsedOptions parsed = ParseCommandLine({});
  ASSERT_TRUE(parsed.options.has_value());
  EXPECT_EQ(parsed.options->port, 8787);
  EXPECT_TRUE(parsed.options->allow_origins.empty());
  EXPECT_FALSE(parsed.options->examples);
  EXPECT_FALSE(parsed.options->help);
}

TEST(CommandLine, Accepted) {
  struct Case {
    std::vector<std::string> args;
    unsigned short port;
    std::vector<std::string> origins;
    bool examples;
    bool help;
  };
  const Case cases[] = {
      {{"--port", "9000"}, 9000, {}, false, false},
      {{"--port=1"}, 1, {}, false, false},
      {{"--port", "65535"}, 65535, {}, false, false},
      {{"--examples"}, 8787, {}, true, false},
      {{"--help"}, 8787, {}, false, true},
      {{"-h"}, 8787, {}, false, true},
      {{"/?"}, 8787, {}, false, true},
      {{"--allow-origin", "https://App.Example.com/", "--allow-origin=http://127.0.0.1:3000", "--examples", "--port",
        "8800"},
       8800,
       {"https://app.example.com", "http://127.0.0.1:3000"},
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const ParsedOptions parsed = ParseCommandLine(c.args);
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    EXPECT_TRUE(parsed.error.empty());
    EXPECT_EQ(parsed.options->port, c.port);
    EXPECT_EQ(parsed.options->allow_origins, c.origins);
    EXPECT_EQ(parsed.options->examples, c.examples);
    EXPECT_EQ(parsed.options->help, c.help);
  }
}

TEST(CommandLine, RefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* says;  // a part of the error
  };
  const Case cases[] = {
      {{"--port"}, "--port needs a value"},
      {{"--port", "0"}, "--port needs a number from 1 to 65535, not \"0\""},
      {{"--port", "65536"}, "not \"65536\""},
      {{"--port", "-1"}, "not \"-1\""},
      {{"--port", "80a"}, "not \"80a\""},
      {{"--port", ""}, "not \"\""},
      {{"--port", " 80"}, "not \" 80\""},
      {{"--port", "0000080"}, "not \"0000080\""},
      {{"--port=99999"}, "not \"99999\""},
      {{"--port", "8000", "--port", "8001"}, "--port is given twice"},
      {{"--allow-origin"}, "--allow-origin needs a value"},
      {{"--allow-origin", "null"}, "--allow-origin needs an origin"},
      {{"--allow-origin", "https://app.example.com/login"}, "not \"https://app.example.com/login\""},
      {{"--allow-origin", "*"}, "not \"*\""},
      {{"--examples=yes"}, "--examples takes no value"},
      {{"--verbose"}, "unknown option \"--verbose\""},
      {{"8787"}, "unknown option \"8787\""},
      {{"--PORT", "80"}, "unknown option \"--PORT\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const ParsedOptions parsed = ParseCommandLine(c.args);
    EXPECT_FALSE(parsed.options.has_value());
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
    EXPECT_NE(parsed.error.find("--help"), std::string::npos) << parsed.error;
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = kUsage;
  for (const char* option : {"--port N", "--allow-origin ORIGIN", "--examples", "--help", "8787"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace bridge
