#include "core/origin_policy.h"

#include <gtest/gtest.h>

namespace bridge {
namespace {

TEST(NormalizeOrigin, OneSpellingOrNone) {
  struct Case {
    const char* origin;
    const char* normalized;  // nullptr: malformed
  };
  const Case cases[] = {
      {"https://app.example.com", "https://app.example.com"},
      {"HTTPS://App.Example.COM", "https://app.example.com"},
      {"https://app.example.com/", "https://app.example.com"},
      {"https://app.example.com:443", "https://app.example.com"},
      {"http://app.example.com:80", "http://app.example.com"},
      {"http://app.example.com:443", "http://app.example.com:443"},
      {"https://app.example.com:80", "https://app.example.com:80"},
      {"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
      {"http://localhost:08787/", "http://localhost:8787"},
      {"http://[::1]:8080", "http://[::1]:8080"},
      {"http://[::1]:80", "http://[::1]"},
      {"wss://relay.example.org:443", "wss://relay.example.org"},
      {"chrome-extension://abcdefghijklmnop", "chrome-extension://abcdefghijklmnop"},
      {"null", nullptr},
      {"", nullptr},
      {"app.example.com", nullptr},
      {"https://", nullptr},
      {"https:///", nullptr},
      {"://app.example.com", nullptr},
      {"1http://app.example.com", nullptr},
      {"ht tp://app.example.com", nullptr},
      {"https://app.example.com/path", nullptr},
      {"https://app.example.com//", nullptr},
      {"https://app.example.com?x=1", nullptr},
      {"https://app.example.com#top", nullptr},
      {"https://user@app.example.com", nullptr},
      {"https://app example.com", nullptr},
      {"https://app.example.com:", nullptr},
      {"https://app.example.com:0", nullptr},
      {"https://app.example.com:65536", nullptr},
      {"https://app.example.com:99999999999", nullptr},
      {"https://app.example.com:-1", nullptr},
      {"https://app.example.com:8a", nullptr},
      {"https://app.example.com:80:80", nullptr},
      {"https://app.example.com\r\nX: y", nullptr},
      {"http://[::1", nullptr},
      {"http://[]:80", nullptr},
      {"http://[::1]x:80", nullptr},
      {"http://[g::1]", nullptr},
      {"file://", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin);
    const std::optional<std::string> normalized = NormalizeOrigin(c.origin);
    if (c.normalized == nullptr) {
      EXPECT_FALSE(normalized.has_value()) << *normalized;
    } else {
      ASSERT_TRUE(normalized.has_value());
      EXPECT_EQ(*normalized, c.normalized);
    }
  }
}

TEST(OriginAllowlist, AllowsOnlyWhatIsListedInAnySpelling) {
  const OriginAllowlist list({"https://App.Example.com:443/", "http://127.0.0.1:9000", "null", "", "ftp//x"});
  EXPECT_EQ(list.origins(), (std::vector<std::string>{"https://app.example.com", "http://127.0.0.1:9000"}));
  EXPECT_EQ(list.rejected(), (std::vector<std::string>{"null", "", "ftp//x"}));

  struct Case {
    const char* origin;
    bool allowed;
  };
  const Case cases[] = {
      {"https://app.example.com", true},
      {"https://APP.example.com", true},
      {"https://app.example.com:443", true},
      {"http://app.example.com", false},
      {"https://app.example.com:8443", false},
      {"https://app.example.com.evil.test", false},
      {"https://evil.test/https://app.example.com", false},
      {"https://sub.app.example.com", false},
      {"http://127.0.0.1:9000", true},
      {"http://127.0.0.1:9001", false},
      {"http://localhost:9000", false},
      {"null", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin);
    EXPECT_EQ(list.Allows(c.origin), c.allowed);
  }
}

TEST(OriginAllowlist, NothingIsAllowedByDefault) {
  const OriginAllowlist list;
  for (const char* origin : {"http://127.0.0.1:8787", "http://localhost:8787", "null", ""})
    EXPECT_FALSE(list.Allows(origin)) << origin;
}

TEST(OriginAllowlist, AddedTwiceIsListedOnce) {
  OriginAllowlist list;
  list.Add("https://a.example");
  list.Add("HTTPS://A.EXAMPLE:443");
  EXPECT_EQ(list.origins(), std::vector<std::string>{"https://a.example"});
}

TEST(ExampleOrigins, TheBridgesOwnAddressAsABrowserSpellsIt) {
  EXPECT_EQ(ExampleOrigins(8787), (std::vector<std::string>{"http://127.0.0.1:8787", "http://localhost:8787"}));
  EXPECT_EQ(ExampleOrigins(80), (std::vector<std::string>{"http://127.0.0.1", "http://localhost"}));
  OriginAllowlist list;
  for (const std::string& origin : ExampleOrigins(9100)) list.Add(origin);
  EXPECT_TRUE(list.Allows("http://localhost:9100"));
  EXPECT_FALSE(list.Allows("http://localhost:8787"));
}

TEST(IsBridgeHost, TheLoopbackAddressAndPortOnly) {
  struct Case {
    const char* host;
    unsigned short port;
    bool bridge;
  };
  const Case cases[] = {
      {"127.0.0.1:8787", 8787, true},
      {"localhost:8787", 8787, true},
      {"LocalHost:8787", 8787, true},
      {"127.0.0.1:8788", 8787, false},
      {"127.0.0.1", 8787, false},
      {"127.0.0.1:08787", 8787, false},
      {"127.0.0.2:8787", 8787, false},
      {"127.1:8787", 8787, false},
      {"[::1]:8787", 8787, false},
      {"localhost.:8787", 8787, false},
      {"evil.test:8787", 8787, false},
      {"localhost.evil.test:8787", 8787, false},
      {"127.0.0.1.nip.io:8787", 8787, false},
      {" 127.0.0.1:8787", 8787, false},
      {"127.0.0.1:8787 ", 8787, false},
      {"", 8787, false},
      {"127.0.0.1", 80, true},
      {"localhost", 80, true},
      {"127.0.0.1:80", 80, true},
      {"localhost", 8787, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(IsBridgeHost(c.host, c.port), c.bridge);
  }
}

}  // namespace
}  // namespace bridge
