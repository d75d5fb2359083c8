#include "core/control_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bridge {
namespace {

ControlList TwoControls() {
  return ControlList({{"Plover", "PloverOCX.Plover", "b56f7942-b054-416c-9bf8-c7339eb593d1"},
                      {"Wren", "PWren.Wren", "{54A61884-0949-41BE-8FB9-DB55BCCE486C}"}});
}

TEST(ControlList, ClsidsAreKeptUpperCaseInBraces) {
  const ControlList list = TwoControls();
  EXPECT_EQ(list.entries()[0].clsid, "{B56F7942-B054-416C-9BF8-C7339EB593D1}");
  EXPECT_EQ(list.entries()[1].clsid, "{54A61884-0949-41BE-8FB9-DB55BCCE486C}");
}

TEST(ControlList, FindsByProgIdOrClsid) {
  struct Case {
    const char* name;
    const char* found;  // nullptr: not one of ours
  };
  const Case cases[] = {
      {"PloverOCX.Plover", "Plover"},
      {"ploverocx.PLOVER", "Plover"},
      {"pwren.wren", "Wren"},
      {"{B56F7942-B054-416C-9BF8-C7339EB593D1}", "Plover"},
      {"{b56f7942-b054-416c-9bf8-c7339eb593d1}", "Plover"},
      {"54a61884-0949-41be-8fb9-db55bcce486c", "Wren"},
      {"{54A61884-0949-41BE-8FB9-DB55BCCE486C", nullptr},
      {"54A61884-0949-41BE-8FB9-DB55BCCE486C}", nullptr},
      {"{{54A61884-0949-41BE-8FB9-DB55BCCE486C}}", nullptr},
      {"{}", nullptr},
      {"", nullptr},
      {"PloverOCX", nullptr},
      {"PloverOCX.Plover.1", nullptr},
      {" PloverOCX.Plover", nullptr},
      {"B56F7942-B054-416C-9BF8-C7339EB593D", nullptr},
      {"Plover", nullptr},
      {"WScript.Shell", nullptr},
  };
  const ControlList list = TwoControls();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ControlEntry> entry = list.Find(c.name);
    if (c.found == nullptr) {
      EXPECT_FALSE(entry.has_value());
    } else {
      ASSERT_TRUE(entry.has_value());
      EXPECT_EQ(entry->name, c.found);
    }
  }
}

// The manifest read here as a second reader would: the rows' name, progid and clsid.
std::vector<ControlEntry> ManifestRows() {
  std::ifstream file(SUITE_MANIFEST_FILE);
  std::vector<ControlEntry> rows;
  std::string line;
  bool header = true;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> cells;
    std::stringstream cellsOf(line);
    for (std::string cell; std::getline(cellsOf, cell, '\t');) cells.push_back(cell);
    rows.push_back({cells.at(0), cells.at(2), "{" + cells.at(3) + "}"});
  }
  return rows;
}

TEST(ControlList, TheSuiteIsTheManifestsRows) {
  const std::vector<ControlEntry> rows = ManifestRows();
  ASSERT_GE(rows.size(), 4u);
  const std::vector<ControlEntry>& suite = ControlList::Suite().entries();
  ASSERT_EQ(suite.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(suite[i].name, rows[i].name);
    EXPECT_EQ(suite[i].progid, rows[i].progid);
    EXPECT_EQ(suite[i].clsid, rows[i].clsid);
    EXPECT_EQ(ControlList::Suite().Find(rows[i].progid)->name, rows[i].name);
    EXPECT_EQ(ControlList::Suite().Find(rows[i].clsid)->name, rows[i].name);
  }
}

}  // namespace
}  // namespace bridge
