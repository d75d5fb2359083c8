// The DLL carries the version resource and the toolbox picture a development
// environment reads. (What registration writes is checked for every control by the
// suite in tests/controls.)

#include <algorithm>

#include "plover_bed.h"
#include "testbed/resource_file.h"

namespace plover_it {
namespace {

using testbed::ParseVersionInfo;
using testbed::ReadResources;
using testbed::Resource;
using testbed::VersionInfo;

class PloverResources : public PloverTest {};

TEST_P(PloverResources, VersionIsOneZeroZeroInChineseAndMarkedSelfRegistering) {
  std::string error;
  const std::vector<Resource> resources = ReadResources(Dll(), error);
  ASSERT_TRUE(error.empty()) << error;
  constexpr uint16_t kRtVersion = 16;
  auto version = std::find_if(resources.begin(), resources.end(),
                              [](const Resource& r) { return r.typeName.empty() && r.typeId == kRtVersion; });
  ASSERT_NE(version, resources.end()) << "no version resource";
  EXPECT_EQ(version->language, 0x0804);

  const VersionInfo info = ParseVersionInfo(version->data);
  EXPECT_EQ(info.signature, 0xFEEF04BDu);
  EXPECT_EQ(std::vector<uint16_t>(info.fileVersion, info.fileVersion + 4), (std::vector<uint16_t>{1, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint16_t>(info.productVersion, info.productVersion + 4),
            (std::vector<uint16_t>{1, 0, 0, 0}));
  EXPECT_EQ(info.strings.count("080404b0/FileVersion") ? info.strings.at("080404b0/FileVersion") : "", "1.00");
  EXPECT_EQ(info.strings.count("080404b0/ProductVersion") ? info.strings.at("080404b0/ProductVersion") : "",
            "1.00");
  // The value's presence marks the DLL as registering itself, whatever it holds.
  EXPECT_EQ(info.strings.count("080404b0/OLESelfRegister"), 1u) << "OLESelfRegister is missing";
  EXPECT_EQ(info.translations, (std::vector<std::pair<uint16_t, uint16_t>>{{0x0804, 1200}}));
}

TEST_P(PloverResources, TheTypeLibraryAndASixteenColourToolboxPictureAreEmbedded) {
  std::string error;
  const std::vector<Resource> resources = ReadResources(Dll(), error);
  ASSERT_TRUE(error.empty()) << error;
  auto find = [&](auto&& match) { return std::find_if(resources.begin(), resources.end(), match); };

  auto typelib = find([](const Resource& r) { return r.typeName == u"TYPELIB" && r.nameId == 1; });
  ASSERT_NE(typelib, resources.end()) << "no TYPELIB 1";
  ASSERT_GE(typelib->data.size(), 4u);
  EXPECT_EQ(std::string(typelib->data.begin(), typelib->data.begin() + 4), "MSFT");

  constexpr uint16_t kRtBitmap = 2;
  auto bitmap = find([](const Resource& r) { return r.typeName.empty() && r.typeId == kRtBitmap && r.nameId == 30000; });
  ASSERT_NE(bitmap, resources.end()) << "no bitmap 30000";
  ASSERT_GE(bitmap->data.size(), 40u);
  auto word = [&](size_t at) { return bitmap->data[at] | (bitmap->data[at + 1] << 8); };
  auto dword = [&](size_t at) { return uint32_t(word(at)) | (uint32_t(word(at + 2)) << 16); };
  EXPECT_EQ(dword(4), 16u) << "width";
  EXPECT_EQ(dword(8), 15u) << "height";
  EXPECT_EQ(word(14), 4) << "bits a pixel";
  const uint32_t colours = dword(32) ? dword(32) : 16;
  EXPECT_EQ(colours, 16u);
  // Header, palette and 15 rows of 8 bytes.
  EXPECT_EQ(bitmap->data.size(), 40u + 16 * 4 + 15 * 8);
}

INSTANTIATE_TEST_SUITE_P(Arch, PloverResources, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace plover_it
