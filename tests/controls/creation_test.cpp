// Each control in the container host, created and activated the way a browser does it:
// its safety answers (or, without IObjectSafety, its categories), its size, and its
// library let go once it is released with nothing open.
#include "control_row_test.h"

namespace controls_it {
namespace {

class ControlCreation : public ControlRowTest {};

TEST_P(ControlCreation, IsCreatedActivatedAndDeclaredSafeLikeInABrowser) {
  const ExpectedControl& c = expected();
  testbed::HostRun run = RunScript({"create " + c.progid, "extent", "release", "canunload " + control().Dll()});
  const testbed::HostLog& log = run.log;
  ASSERT_EQ(log.Count("created"), 1u) << log.Text();
  EXPECT_EQ(log.All("created")[0].fields, (std::vector<std::string>{c.progid, c.clsid}));
  EXPECT_EQ(log.Count("fail"), 0u) << log.Text();

  const std::vector<testbed::LogRecord> safety = log.All("safety");
  ASSERT_EQ(safety.size(), c.safety.size()) << log.Text();
  for (size_t i = 0; i < safety.size(); ++i) EXPECT_EQ(safety[i].fields, c.safety[i]) << safety[i].line;

  const std::vector<testbed::LogRecord> extent = log.All("extent");
  ASSERT_EQ(extent.size(), 1u) << log.Text();
  EXPECT_EQ(extent[0].fields, c.extent) << extent[0].line;
  EXPECT_EQ(log.Count("released"), 1u) << log.Text();
  EXPECT_EQ(log.All("canunload").at(0).field(0), "0x00000000") << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Manifest, ControlCreation, ::testing::ValuesIn(EveryRowOnItsArchs()), RowOnArchName);

}  // namespace
}  // namespace controls_it
