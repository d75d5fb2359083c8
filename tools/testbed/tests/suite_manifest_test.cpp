#include "testbed/suite_manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace testbed {
namespace {

const char kHeader[] =
    "name\tfolder\tprogid\tclsid\tlibid\ttlbversion\tsimulator\tplatforms\tstandins\tquickcall\twaits\n";

TEST(SuiteManifest, ARowBecomesItsFieldsWithDashAsNothing) {
  auto rows = ParseManifest(std::string("# comment\n\n") + kHeader +
                            "Wren\twren\tPWren.Wren\tC\tL\t8.0\twren-sim\twin32,win64\t-\tOpenPort 3\t-\r\n"
                            "Cardlet\tcardlet\tC.C.1\tC2\tL2\t1.0\t-\twin32\tA.dll,B.dll\tRead\tWait,Sleep\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "Wren");
  EXPECT_EQ(rows[0].DllInBuild(), "wren/win/Wren.ocx");
  EXPECT_EQ(rows[0].tlbversion, "8.0");
  EXPECT_EQ(rows[0].simulator, "wren-sim");
  EXPECT_EQ(rows[0].platforms, (std::vector<std::string>{"win32", "win64"}));
  EXPECT_TRUE(rows[0].standins.empty());
  EXPECT_EQ(rows[1].simulator, "");
  EXPECT_EQ(rows[1].standins, (std::vector<std::string>{"A.dll", "B.dll"}));
  // The quick call splits at its first space; a member alone has no arguments.
  EXPECT_EQ(rows[0].quick_member, "OpenPort");
  EXPECT_EQ(rows[0].quick_arguments, "3");
  EXPECT_TRUE(rows[0].waits.empty());
  EXPECT_EQ(rows[1].quick_member, "Read");
  EXPECT_EQ(rows[1].quick_arguments, "");
  EXPECT_EQ(rows[1].waits, (std::vector<std::string>{"Wait", "Sleep"}));
}

TEST(SuiteManifest, AFaultyTableIsRefusedWithItsLine) {
  const char* const faulty[] = {
      "name\tfolder\n",                                              // wrong header
      "",                                                            // no header at all
  };
  for (const char* text : faulty) EXPECT_THROW(ParseManifest(text), std::runtime_error) << text;
  const std::string rows[] = {
      "Wren\twren\tP\tC\tL\t8.0\t-\twin32\t-\tM\n",                // a cell short
      "Wren\twren\tP\tC\tL\t8.0\t-\twin32\t-\tM\t-\textra\n",      // a cell too many
      "Wren\t\tP\tC\tL\t8.0\t-\twin32\t-\tM\t-\n",                 // an empty cell
      "Wren\twren\tP\tC\tL\t8.0\t-\twin32\t-\tM\t-\nWren\twren\tP\tC\tL\t8.0\t-\twin32\t-\tM\t-\n",
  };
  for (const std::string& row : rows) {
    try {
      ParseManifest(kHeader + row);
      ADD_FAILURE() << "accepted: " << row;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("line "), std::string::npos) << e.what();
    }
  }
}

// The four controls the suite ships, in their order; a control added later is a row more
// and changes nothing here.
TEST(SuiteManifest, TheTreesOwnTableListsTheFourControls) {
  const std::vector<std::string> shipped = {"Harkline", "Plover", "Wren", "Cardlet"};
  std::vector<std::string> names;
  for (const ControlRow& row : SuiteControls()) {
    if (std::find(shipped.begin(), shipped.end(), row.name) != shipped.end()) names.push_back(row.name);
  }
  EXPECT_EQ(names, shipped);
  EXPECT_EQ(SuiteControl("Cardlet").standins, (std::vector<std::string>{"MUR200.dll", "CPU_SM1.dll"}));
  EXPECT_THROW(SuiteControl("Nope"), std::out_of_range);
}

}  // namespace
}  // namespace testbed
