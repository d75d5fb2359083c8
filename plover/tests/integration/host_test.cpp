// The control in the container host without a reader: its face, the members it has and
// has not, and the state it starts in. (Its creation as a browser does it, its safety
// answers and its size are checked for every control by the suite in tests/controls.)
#include <algorithm>
#include <cstdlib>

#include "plover_bed.h"

namespace plover_it {
namespace {

class PloverHost : public PloverTest {};

// The 24-bit bitmap the host draws the face into.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;  // rows top-down, 3 bytes a pixel
  const uint8_t* At(int x, int y) const { return &bgr[3 * (static_cast<size_t>(y) * width + x)]; }
};

Picture ReadBmp24(const std::string& file) {
  Picture p;
  auto dword = [&](size_t at) {
    return static_cast<int32_t>(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8 | uint8_t(file[at + 2]) << 16 |
                                uint32_t(uint8_t(file[at + 3])) << 24);
  };
  if (file.size() < 54 || file.compare(0, 2, "BM") != 0 || (uint8_t(file[28]) | uint8_t(file[29]) << 8) != 24)
    return p;
  const int32_t offset = dword(10), width = dword(18), height = dword(22);
  const int h = height < 0 ? -height : height;
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  if (width <= 0 || file.size() < offset + stride * h) return p;
  p.width = width;
  p.height = h;
  for (int row = 0; row < h; ++row) {
    const int source = height < 0 ? row : h - 1 - row;
    const char* begin = file.data() + offset + stride * source;
    p.bgr.insert(p.bgr.end(), begin, begin + width * 3);
  }
  return p;
}

TEST_P(PloverHost, TheFaceIsOneLabelWithTheCaptionInDarkType) {
  const std::string path = testbed::ToWindowsPath(dir_ / "face.bmp");
  testbed::HostRun run = RunScript({"create PloverOCX.Plover", "draw " + path, "release"});
  ASSERT_EQ(run.log.Count("draw"), 1u) << run.log.Text();
  const Picture face = ReadBmp24(testbed::ReadFile(dir_ / "face.bmp"));
  ASSERT_GT(face.width, 20) << run.log.Text();
  ASSERT_GT(face.height, 10);

  size_t ground = 0, dark = 0;
  int left = face.width, right = -1, top = face.height, bottom = -1;
  for (int y = 1; y < face.height - 1; ++y) {
    for (int x = 1; x < face.width - 1; ++x) {
      const uint8_t* px = face.At(x, y);
      if (px[0] == 225 && px[1] == 255 && px[2] == 255) ++ground;
      if (px[0] + px[1] + px[2] < 300) {
        ++dark;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  }
  const size_t inner = static_cast<size_t>(face.width - 2) * (face.height - 2);
  // The label covers the face; the caption is drawn on it, centred both ways.
  EXPECT_GT(ground, inner / 2) << "label colour on " << ground << " of " << inner << " pixels";
  ASSERT_GT(dark, 20u) << "no caption drawn";
  EXPECT_LE(std::abs(left - (face.width - 1 - right)), 3) << "caption from x " << left << " to " << right;
  EXPECT_LE(std::abs(top - (face.height - 1 - bottom)), 3) << "caption from y " << top << " to " << bottom;
  // Bold 12-point type at 96 dots an inch: capitals about 11 pixels high.
  EXPECT_GE(bottom - top + 1, 9);
  // The frame of the label.
  const uint8_t* corner = face.At(0, 0);
  EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2]}), (std::vector<int>{128, 128, 128}));
}

TEST_P(PloverHost, EveryDispidOfTheTableAnswersAndNoOtherDoes) {
  // DISPID, arguments, and the outcome on a closed port (trapped commands show a box).
  struct Member {
    const char* dispid;
    int args;
    std::string outcome;
  };
  const std::string portNotOpen = "error 0x800A1F52 \"Operation valid only when the port is open\"";
  const Member members[] = {
      {"0x60030001", 1, Bstr("")},        // funHexToStr
      {"0x60030003", 1, Bstr("30")},      // funGetCharHex
      {"0x60030004", 0, Bstr("")},        // FunGetEveData
      {"0x60030005", 1, Bstr("00")},      // DecToHex0
      {"0x60030006", 1, Bstr("0")},       // HexToDec
      {"0x60030007", -1, "empty"},        // DelayTime (a number)
      {"0x60030009", 2, "bool:0"},        // OpenPort1: port 0 is refused
      {"0x6003000A", 2, "bool:0"},        // OpenPort2
      {"0x6003000B", 0, "bool:-1"},       // closePort
      {"0x6003000C", 4, Bstr("0 ")},      // FunBeepLED
      {"0x6003000D", 0, portNotOpen},     // FunCloseCard
      {"0x6003000E", 3, Bstr("")},        // FunDownPass
      {"0x6003000F", 0, Bstr("")},        // FunSavePass
      {"0x60030010", 4, Bstr("0")},       // FunWrite
      {"0x60030011", 3, Bstr("0")},       // FunWriteTwo
      {"0x60030012", 5, Bstr("0")},       // FunWriteAdd
      {"0x60030013", 4, Bstr("")},        // FunWriteAddTwo
      {"0x60030014", 3, Bstr("")},        // FunRead
      {"0x60030015", 2, Bstr("")},        // FunReadTwo
      {"0x60030016", 1, Bstr("False")},   // FunShowLCD
      {"0x60030018", 4, Bstr("0")},       // FunWriteNum: its nested write's error result
      {"0x60030019", 3, Bstr("0")},       // FunWriteNumTwo
      {"0x6003001A", 1, portNotOpen},     // FunFindCard
  };
  const char* const outside[] = {"0x60030000", "0x60030002", "0x60030008", "0x60030017", "0x6003001B", "1"};
  HostScript script{"create PloverOCX.Plover"};
  for (const Member& m : members) {
    std::vector<std::string> args;
    if (m.args < 0) args.push_back("0");
    for (int i = 0; i < m.args; ++i) args.push_back(Quoted("0"));
    script.Add(CallLine(std::string("#") + m.dispid, args));
  }
  for (const char* dispid : outside) script.Add(CallLine(std::string("#") + dispid));
  // Names outside the table, and wrong argument counts: the dispatch layer answers
  // before the method runs.
  script.Add(CallLine("cardEvent")).Add(CallLine("FunReadThree", {Quoted("1")}));
  script.Add(CallLine("DecToHex0")).Add(CallLine("OpenPort2", {Quoted("1")}))
      .Add(CallLine("FunWriteAdd", {Quoted("1"), Quoted("1"), Quoted("1")}))
      .Add("release");
  testbed::HostRun run = RunScript(script);
  const testbed::HostLog& log = run.log;

  for (const Member& m : members)
    EXPECT_EQ(Results(log, std::string("#") + m.dispid), std::vector<std::string>{m.outcome}) << m.dispid;
  for (const char* dispid : outside)
    EXPECT_EQ(log.Outcomes(std::string("#") + dispid), std::vector<std::string>{"error 0x80020003"}) << dispid;
  EXPECT_EQ(log.Outcomes("cardEvent"), std::vector<std::string>{"error 0x80020006"});
  EXPECT_EQ(log.Outcomes("FunReadThree"), std::vector<std::string>{"error 0x80020006"});
  EXPECT_EQ(log.Outcomes("DecToHex0"), std::vector<std::string>{"error 0x8002000E"});
  EXPECT_EQ(log.Outcomes("OpenPort2"), std::vector<std::string>{"error 0x8002000E"});
  EXPECT_EQ(log.Outcomes("FunWriteAdd"), std::vector<std::string>{"error 0x8002000E"});
  // The trapped commands on the closed port: one box each.
  EXPECT_EQ(log.Count("msgbox"), 12u) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Arch, PloverHost, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace plover_it
