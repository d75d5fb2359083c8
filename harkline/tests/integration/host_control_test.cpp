// The control in the container host: 100 by 50 pixels, persisting its version and extent
// only, drawing its face, and letting its library go once it is released. (Its creation
// as a browser does it, safe through its categories, is checked for every control by the
// suite in tests/controls.)
#include <cstdint>

#include "audio_check.h"
#include "harkline_bed.h"

namespace harkline_it {
namespace {

class HarklineHost : public HarklineTest {};

TEST_P(HarklineHost, PersistsOnlyVersionAndExtentAndUnloadsAfterRelease) {
  testbed::HostRun run = RunScript(
      {std::string("create ") + kProgId, "extent", "save", "canunload Harkline.ocx",
       // Older versions load as they are; the extent is taken.
       "load _Version=65535 _ExtentX=5000 _ExtentY=2000", "extent", "release", "canunload Harkline.ocx"},
      {});
  const testbed::HostLog& log = run.log;
  // Nothing the host asked of it failed: not the creation, not saving nor loading.
  EXPECT_EQ(log.Count("fail"), 0u) << log.Text();
  // 100 x 50 pixels at 96 DPI in HIMETRIC, then the loaded extent.
  auto extents = log.All("extent");
  ASSERT_EQ(extents.size(), 2u) << log.Text();
  EXPECT_EQ(extents[0].fields, (std::vector<std::string>{"2646", "1323"}));
  EXPECT_EQ(extents[1].fields, (std::vector<std::string>{"5000", "2000"}));
  std::vector<std::string> saved;
  for (const auto& p : log.All("prop")) saved.push_back(p.field(0) + " " + p.field(1));
  EXPECT_EQ(saved, (std::vector<std::string>{"_Version i4:65536", "_ExtentX i4:2646", "_ExtentY i4:1323"}));
  // Alive, the control holds its library; released, it does not.
  auto unload = log.All("canunload");
  ASSERT_EQ(unload.size(), 2u) << log.Text();
  EXPECT_EQ(unload[0].field(0), "0x00000001") << log.Text();
  EXPECT_EQ(unload[1].field(0), "0x00000000") << log.Text();
}

// A 24-bit bottom-up BMP as the host writes it.
struct Bitmap {
  std::vector<uint8_t> bytes;
  uint32_t Read32(size_t at) const {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
  }
  int width() const { return static_cast<int>(Read32(18)); }
  int height() const { return static_cast<int>(Read32(22)); }
  bool IsBlack(int x, int y) const { return Pixel(x, y) == 0x000000u; }
  bool IsWhite(int x, int y) const { return Pixel(x, y) == 0xFFFFFFu; }
  uint32_t Pixel(int x, int y) const {
    const size_t stride = (static_cast<size_t>(width()) * 3 + 3) / 4 * 4;
    const size_t at = Read32(10) + static_cast<size_t>(height() - 1 - y) * stride + static_cast<size_t>(x) * 3;
    return bytes[at] | bytes[at + 1] << 8 | static_cast<uint32_t>(bytes[at + 2]) << 16;
  }
};

TEST_P(HarklineHost, DrawsAWhiteFaceWithAnEllipseTouchingAllFourSides) {
  const std::string file = testbed::ToWindowsPath(dir_ / "face.bmp");
  testbed::HostRun run = RunScript({std::string("create ") + kProgId, "load _ExtentX=5000 _ExtentY=2000",
                                    "draw " + file, "release"},
                                   {});
  ASSERT_EQ(run.log.Count("draw"), 1u) << run.log.Text();
  Bitmap bmp{ReadBytes(dir_ / "face.bmp")};
  ASSERT_GT(bmp.bytes.size(), 54u);
  const int w = bmp.width(), h = bmp.height();
  EXPECT_EQ(w, 189);  // 5000 x 2000 HIMETRIC at 96 DPI
  EXPECT_EQ(h, 76);
  // The outline meets the middle of every side; the corners and the inside are white.
  const int sides[][2] = {{w / 2, 0}, {w / 2, h - 1}, {0, h / 2}, {w - 1, h / 2}};
  for (const auto& p : sides) EXPECT_TRUE(bmp.IsBlack(p[0], p[1])) << p[0] << "," << p[1];
  const int white[][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}, {w / 2, 1}, {1, h / 2}};
  for (const auto& p : white) EXPECT_TRUE(bmp.IsWhite(p[0], p[1])) << p[0] << "," << p[1];
}

INSTANTIATE_TEST_SUITE_P(Arch, HarklineHost, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace harkline_it
