#pragma once
// What a device-fault row may leave behind in its host process. A row counts the
// process's resources (the host's `resources` record) after a warm-up that ran the row's
// paths once, and again at its end; the growth between the two is bounded here, and the
// figures go to stdout and to ring-figures.txt in the test's folder of the build tree
// (scripts/test.sh prints that file).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testbed/host_script.h"
#include "testbed/paths.h"
#include "testbed/test_bed.h"

namespace hostile_it {

struct Resources {
  long handles = -1, gdi = -1, windows = -1, heap = -1, priv = -1;
};

inline Resources ParseResources(const testbed::LogRecord& record) {
  Resources r;
  std::sscanf(record.field(0).c_str(), "handles=%ld gdi=%ld windows=%ld heap=%ld private=%ld", &r.handles, &r.gdi,
              &r.windows, &r.heap, &r.priv);
  return r;
}

// Growth from the first count (after the warm-up) to the last that a fault may leave
// behind at most: not one kernel handle, GDI object or window; the heap's busy bytes
// within 8 KB, committed private memory within 256 KB. Measured: within a few KB either
// way (the heap's caches), +96 bytes once for a first result of a kind. A megabyte that
// passed through the control and stayed, or 16 bytes kept per receive notification,
// would show.
inline constexpr long kHeapGrowthBound = 8 * 1024;
inline constexpr long kPrivateGrowthBound = 256 * 1024;

struct ResourceCounts {
  Resources start, end;
};

// The log's two `resources` records, checked against the bounds.
inline ResourceCounts ExpectNothingKept(const testbed::HostLog& log) {
  const std::vector<testbed::LogRecord> counts = log.All("resources");
  EXPECT_EQ(counts.size(), 2u) << log.Text().substr(0, 20000);
  if (counts.size() != 2) return {};
  const Resources start = ParseResources(counts[0]), end = ParseResources(counts[1]);
  const std::string both = counts[0].field(0) + " -> " + counts[1].field(0);
  EXPECT_GE(start.handles, 0) << both;
  EXPECT_EQ(end.handles, start.handles) << both;
  EXPECT_EQ(end.gdi, start.gdi) << both;
  EXPECT_EQ(end.windows, start.windows) << both;
  EXPECT_LE(end.heap - start.heap, kHeapGrowthBound) << both;
  EXPECT_LE(end.priv - start.priv, kPrivateGrowthBound) << both;
  return {start, end};
}

// "ring <control> <arch> fault=<row> ms=... handles=a->b gdi=... windows=... heap=...
// private=...", one line.
inline void ReportRow(const char* control, testbed::Arch arch, const std::string& row, long long ms,
                      const ResourceCounts& c) {
  char line[512];
  std::snprintf(line, sizeof line,
                "ring %s %s fault=%s ms=%lld handles=%ld->%ld gdi=%ld->%ld windows=%ld->%ld heap=%ld->%ld "
                "private=%ld->%ld\n",
                control, testbed::ArchName(arch), row.c_str(), ms, c.start.handles, c.end.handles, c.start.gdi,
                c.end.gdi, c.start.windows, c.end.windows, c.start.heap, c.end.heap, c.start.priv, c.end.priv);
  std::fputs(line, stdout);
  testbed::AppendLine("ring-figures.txt", line);
}

}  // namespace hostile_it
