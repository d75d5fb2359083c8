// Every control's version resource names the suite's maker and its copyright line, in
// each language block it has, as installed-programs lists and file properties show them.
#include <cstdio>
#include <string>
#include <vector>

#include "control_row_test.h"
#include "testbed/resource_file.h"

namespace controls_it {
namespace {

constexpr uint16_t kRtVersion = 16;

class ControlVersionResource : public ControlRowTest {};

TEST_P(ControlVersionResource, NamesTheSuitesMakerAndCopyright) {
  std::string error;
  const std::vector<testbed::Resource> resources = testbed::ReadResources(Dll(), error);
  ASSERT_TRUE(error.empty()) << error;
  const testbed::Resource* version = nullptr;
  for (const testbed::Resource& r : resources) {
    if (r.typeName.empty() && r.typeId == kRtVersion) version = &r;
  }
  ASSERT_NE(version, nullptr) << Dll();
  const testbed::VersionInfo info = testbed::ParseVersionInfo(version->data);
  ASSERT_FALSE(info.translations.empty());
  for (const auto& [language, codePage] : info.translations) {
    char block[16];
    std::snprintf(block, sizeof block, "%04x%04x", language, codePage);
    const auto value = [&](const char* name) {
      const auto found = info.strings.find(std::string(block) + "/" + name);
      return found == info.strings.end() ? std::string("(none)") : found->second;
    };
    EXPECT_EQ(value("CompanyName"), "Device Controls") << block;
    EXPECT_EQ(value("LegalCopyright"), "Copyright (c) 2027 the device-control suite developers") << block;
  }
}

INSTANTIATE_TEST_SUITE_P(Manifest, ControlVersionResource, ::testing::ValuesIn(EveryRowOnItsArchs()), RowOnArchName);

}  // namespace
}  // namespace controls_it
