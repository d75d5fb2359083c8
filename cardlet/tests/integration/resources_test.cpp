// What Cardlet.ocx carries: its version resource (1.0.0.1, U.S. English, Unicode,
// self-registering), strings 1, 2 and 200, the 16 by 15 sixteen-colour toolbox bitmap 1,
// the property page's dialog 200, type library 1, and its four exports by name.
#include <algorithm>
#include <map>
#include <sstream>

#include "cardlet_bed.h"
#include "testbed/resource_file.h"

namespace cardlet_it {
namespace {

using testbed::Resource;

constexpr uint16_t kRtBitmap = 2;
constexpr uint16_t kRtDialog = 5;
constexpr uint16_t kRtString = 6;
constexpr uint16_t kRtVersion = 16;

uint16_t Word(const std::vector<uint8_t>& data, size_t at) { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); }

class CardletResources : public CardletTest {
 protected:
  void SetUp() override {
    CardletTest::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    resources_ = testbed::ReadResources(Dll(), error);
    ASSERT_TRUE(error.empty()) << error;
  }
  const Resource* Find(uint16_t type, uint16_t id) const {
    auto it = std::find_if(resources_.begin(), resources_.end(), [&](const Resource& r) {
      return r.typeName.empty() && r.typeId == type && r.name.empty() && r.nameId == id;
    });
    return it == resources_.end() ? nullptr : &*it;
  }
  // String `id` of the string table: block id / 16 + 1, sixteen counted strings.
  std::u16string String(uint16_t id) const {
    const Resource* block = Find(kRtString, static_cast<uint16_t>(id / 16 + 1));
    if (!block) return u"<no block>";
    size_t at = 0;
    for (int i = 0; i < id % 16; ++i) at += 2 + 2 * Word(block->data, at);
    std::u16string text;
    for (uint16_t n = Word(block->data, at), k = 0; k < n; ++k) text.push_back(Word(block->data, at + 2 + 2 * k));
    return text;
  }
  std::vector<Resource> resources_;
};

TEST_P(CardletResources, VersionStringsBitmapDialogAndTypeLibrary) {
  const Resource* version = Find(kRtVersion, 1);
  ASSERT_TRUE(version);
  const testbed::VersionInfo info = testbed::ParseVersionInfo(version->data);
  EXPECT_EQ(std::vector<uint16_t>(info.fileVersion, info.fileVersion + 4), (std::vector<uint16_t>{1, 0, 0, 1}));
  EXPECT_EQ(std::vector<uint16_t>(info.productVersion, info.productVersion + 4), (std::vector<uint16_t>{1, 0, 0, 1}));
  const std::map<std::string, std::string> expected = {
      {"040904b0/FileDescription", "Cardlet ActiveX Control Module"},
      {"040904b0/FileVersion", "1, 0, 0, 1"},
      {"040904b0/InternalName", "Cardlet"},
      {"040904b0/OriginalFilename", "Cardlet.OCX"},
      {"040904b0/ProductName", "Cardlet ActiveX Control Module"},
      {"040904b0/ProductVersion", "1, 0, 0, 1"},
      {"040904b0/OLESelfRegister", ""},
      {"040904b0/CompanyName", "Device Controls"},
      {"040904b0/LegalCopyright", "Copyright (c) 2027 the device-control suite developers"},
  };
  // The suite's version number is the packages' to check; here only that it is carried.
  std::map<std::string, std::string> strings = info.strings;
  EXPECT_FALSE(strings["040904b0/SuiteVersion"].empty()) << "SuiteVersion is missing";
  strings.erase("040904b0/SuiteVersion");
  EXPECT_EQ(strings, expected);
  EXPECT_EQ(info.translations, (std::vector<std::pair<uint16_t, uint16_t>>{{0x409, 1200}}));

  EXPECT_EQ(String(1), u"Cardlet Control");
  EXPECT_EQ(String(2), u"Cardlet Property Page");
  EXPECT_EQ(String(200), u"General");

  // BITMAPINFOHEADER: width, height, planes, bits per pixel.
  const Resource* bitmap = Find(kRtBitmap, 1);
  ASSERT_TRUE(bitmap && bitmap->data.size() > 16);
  EXPECT_EQ(Word(bitmap->data, 4), 16);
  EXPECT_EQ(Word(bitmap->data, 8), 15);
  EXPECT_EQ(Word(bitmap->data, 14), 4);

  // DLGTEMPLATE: style, extended style, item count, x, y, cx, cy; then the font
  // (DS_SETFONT) after the empty menu, class and title.
  const Resource* dialog = Find(kRtDialog, 200);
  ASSERT_TRUE(dialog && dialog->data.size() > 18);
  EXPECT_EQ(Word(dialog->data, 8), 1) << "one control";
  EXPECT_EQ(Word(dialog->data, 14), 250);
  EXPECT_EQ(Word(dialog->data, 16), 62);
  EXPECT_EQ(Word(dialog->data, 24), 8) << "point size";
  std::u16string font;
  for (size_t at = 26; at + 1 < dialog->data.size() && Word(dialog->data, at); at += 2) font.push_back(Word(dialog->data, at));
  EXPECT_EQ(font, u"MS Sans Serif");

  auto typelib = std::find_if(resources_.begin(), resources_.end(),
                              [](const Resource& r) { return r.typeName == u"TYPELIB" && r.nameId == 1; });
  ASSERT_NE(typelib, resources_.end());
  EXPECT_EQ(std::string(typelib->data.begin(), typelib->data.begin() + 4), "MSFT");
}

TEST_P(CardletResources, ExportsTheFourEntriesByName) {
  const char* objdump = arch() == Arch::kWin32 ? "i686-w64-mingw32-objdump" : "x86_64-w64-mingw32-objdump";
  testbed::ProcessLaunch launch;
  launch.argv = {objdump, "-p", Dll().string()};
  testbed::ProcessResult r = testbed::RunProcess(launch);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string table = r.out.substr(r.out.find("[Ordinal/Name Pointer] Table"));
  std::vector<std::string> names;
  std::istringstream in(table.substr(0, table.find("\n\n")));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) names.push_back(line.substr(line.find(']') + 2));
  EXPECT_EQ(names, (std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                             "DllUnregisterServer"}));
}

INSTANTIATE_TEST_SUITE_P(Arch, CardletResources, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace cardlet_it
