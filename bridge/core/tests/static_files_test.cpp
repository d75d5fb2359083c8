#include "core/static_files.h"

#include <gtest/gtest.h>

namespace bridge {
namespace {

struct Served {
  const char* target;
  const char* path;  // nullptr: not served
  const char* type;
};

const Served kTargets[] = {
    {"/examples/bridge/plover.html", "examples/bridge/plover.html", "text/html; charset=utf-8"},
    {"/examples/bridge/page.css", "examples/bridge/page.css", "text/css; charset=utf-8"},
    {"/examples/bridge/shot.png", "examples/bridge/shot.png", "image/png"},
    {"/bridge/client/devicebridge.js", "bridge/client/devicebridge.js", "text/javascript; charset=utf-8"},
    {"/bridge/client/devicebridge.js?v=1", "bridge/client/devicebridge.js", "text/javascript; charset=utf-8"},
    {"/examples/bridge/wren.html#top", "examples/bridge/wren.html", "text/html; charset=utf-8"},
    // Out of the two folders, up and out of them, or deeper: never.
    {"/", nullptr, nullptr},
    {"/devicebridge.exe", nullptr, nullptr},
    {"/examples/plover.html", nullptr, nullptr},
    {"/examples/bridge/../../devicebridge.exe", nullptr, nullptr},
    {"/examples/bridge/..", nullptr, nullptr},
    {"/examples/bridge/a..html", nullptr, nullptr},
    {"/examples/bridge/sub/page.html", nullptr, nullptr},
    {"/examples/bridge/..\\..\\x.html", nullptr, nullptr},
    {"/examples/bridge/%2e%2e/x.html", nullptr, nullptr},
    {"/examples/bridge/.hidden.html", nullptr, nullptr},
    {"/examples/bridge/", nullptr, nullptr},
    {"/bridge/client/devicebridge.d.ts", nullptr, nullptr},  // not a type it serves
    {"/examples/bridge/allowed-origins.txt", nullptr, nullptr},
    {"/Examples/bridge/plover.html", nullptr, nullptr},
    {"//examples/bridge/plover.html", nullptr, nullptr},
};

TEST(StaticFiles, OnlyTheTwoFoldersAndKnownTypesAreServed) {
  for (const auto& row : kTargets) {
    const auto file = MapStaticFile(row.target);
    if (!row.path) {
      EXPECT_FALSE(file) << row.target << " -> " << (file ? file->path : "");
      continue;
    }
    ASSERT_TRUE(file) << row.target;
    EXPECT_EQ(file->path, row.path) << row.target;
    EXPECT_EQ(file->content_type, row.type) << row.target;
  }
}

}  // namespace
}  // namespace bridge
