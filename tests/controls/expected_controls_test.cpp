// The suite's own values of each control and the manifest name the same controls with
// the same identities: a row without expectations, or a GUID that differs, is caught
// before any test goes under Wine.
#include <gtest/gtest.h>

#include "expected_controls.h"
#include "testbed/suite_manifest.h"

namespace controls_it {
namespace {

std::string Braced(const std::string& guid) { return "{" + guid + "}"; }

TEST(ExpectedControls, EveryRowOfTheManifestHasTheSameIdentityHere) {
  for (const testbed::ControlRow& row : testbed::SuiteControls()) {
    const ExpectedControl* c = FindExpected(row.name);
    ASSERT_NE(c, nullptr) << row.name << " has no expectations";
    EXPECT_EQ(c->progid, row.progid) << row.name;
    EXPECT_EQ(c->clsid, Braced(row.clsid)) << row.name;
    EXPECT_EQ(c->libid, Braced(row.libid)) << row.name;
    EXPECT_EQ(c->typeLibVersion, row.tlbversion) << row.name;
  }
}

TEST(ExpectedControls, NameNoControlTheManifestDoesNot) {
  for (const ExpectedControl& c : ExpectedControls()) {
    EXPECT_NO_THROW(testbed::SuiteControl(c.name)) << c.name << " is not in " << testbed::ManifestPath();
  }
}

}  // namespace
}  // namespace controls_it
