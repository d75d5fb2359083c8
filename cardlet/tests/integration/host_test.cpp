// The control in the container host: 100 by 50 pixels, persisting its version and extent
// and nothing else, firing nothing, letting its library go once released; and its one
// property page, "General", which edits nothing. (Its creation as a browser does it,
// safe through its categories, is checked for every control by the suite in
// tests/controls.)
#include "cardlet_bed.h"

namespace cardlet_it {
namespace {

class CardletHost : public CardletTest {};

TEST_P(CardletHost, PersistsOnlyItsVersionAndExtentAndUnloadsAfterRelease) {
  testbed::HostRun run = RunScript(
      {std::string("create ") + kProgId, "extent", "save", "call ReadCardID", "canunload Cardlet.ocx",
       "load _Version=65535 _ExtentX=5000 _ExtentY=2000", "extent", "save", "pump 200", "release",
       "canunload Cardlet.ocx"},
      ReaderVariables());
  const testbed::HostLog& log = run.log;
  // Nothing the host asked of it failed: not the creation, not saving nor loading.
  EXPECT_EQ(log.Count("fail"), 0u) << log.Text();
  auto extents = log.All("extent");
  ASSERT_EQ(extents.size(), 2u) << log.Text();
  EXPECT_EQ(extents[0].fields, (std::vector<std::string>{"2646", "1323"}));
  EXPECT_EQ(extents[1].fields, (std::vector<std::string>{"5000", "2000"}));
  // Only the version (1.0, also after an older one was loaded) and the extent are saved.
  std::vector<std::string> saved;
  for (const auto& p : log.All("prop")) saved.push_back(p.field(0) + " " + p.field(1));
  EXPECT_EQ(saved, (std::vector<std::string>{"_Version i4:65536", "_ExtentX i4:2646", "_ExtentY i4:1323",
                                             "_Version i4:65536", "_ExtentX i4:5000", "_ExtentY i4:2000"}));
  EXPECT_EQ(log.Outcomes("ReadCardID"), (std::vector<std::string>{"bstr:\"305419896\""})) << log.Text();
  EXPECT_EQ(log.Count("event"), 0u) << log.Text();
  auto unload = log.All("canunload");
  ASSERT_EQ(unload.size(), 2u) << log.Text();
  EXPECT_EQ(unload[0].field(0), "0x00000001") << log.Text();
  EXPECT_EQ(unload[1].field(0), "0x00000000") << log.Text();
}

TEST_P(CardletHost, OffersOnePropertyPageThatShowsItsSentenceAndEditsNothing) {
  testbed::ProcessResult r = RunProbe({"pages", kClsid}, ReaderVariables());
  auto records = ProbeRecords(r.out);
  auto find = [&](const std::string& kind) {
    std::vector<std::vector<std::string>> found;
    for (const auto& record : records) {
      if (record.front() == kind) found.push_back(record);
    }
    return found;
  };
  // The same one-entry list on every call.
  const std::vector<std::string> onePage{"pages", "0x00000000", "1", kPageClsid};
  EXPECT_EQ(find("pages"), (std::vector<std::vector<std::string>>{onePage, onePage})) << r.out;
  EXPECT_EQ(find("pageinfo"), (std::vector<std::vector<std::string>>{{"pageinfo", "0x00000000", "General"}})) << r.out;
  EXPECT_EQ(find("activate"), (std::vector<std::vector<std::string>>{{"activate", "0x00000000"}})) << r.out;
  auto dialog = find("dialog");
  ASSERT_EQ(dialog.size(), 1u) << r.out;
  EXPECT_EQ(dialog[0][1], "250x62") << r.out;
  // One static text and nothing else.
  auto children = find("child");
  ASSERT_EQ(children.size(), 1u) << r.out;
  EXPECT_EQ(children[0][1], "Static") << r.out;
  EXPECT_FALSE(children[0][2].empty()) << r.out;
  EXPECT_EQ(find("dirty"), (std::vector<std::vector<std::string>>{{"dirty", "0x00000001"}})) << r.out;
  EXPECT_TRUE(ReaderLog().empty());  // showing the page reads no card
}

INSTANTIATE_TEST_SUITE_P(Arch, CardletHost, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace cardlet_it
