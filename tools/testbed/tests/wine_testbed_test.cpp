// The test bed itself, under Wine and without any control: the audio sink, a COM port
// carried by a pty, and the debugger-output fallback. When one of these fails, every
// control test that relies on it would fail too; this says which piece is at fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "testbed/com_port.h"
#include "testbed/paths.h"
#include "testbed/pty.h"
#include "testbed/test_bed.h"

namespace testbed {
namespace {

class WineTestBed : public ::testing::TestWithParam<Arch> {
 protected:
  void SetUp() override {
    std::string missing = bed().WhatIsMissing({});
    ASSERT_TRUE(missing.empty()) << missing;
    ProcessLaunch build{{"bash", (bed().source_dir() / "tools/wine/build_probes.sh").string()},
                      bed().wine_env(), {}, Duration(120000)};
    ProcessResult r = RunProcess(build);
    ASSERT_EQ(r.exit_code, 0) << r.Describe(build);
    probe_ = (GetParam() == Arch::kWin32) ? r.out.substr(0, r.out.find('\n'))
                                          : r.out.substr(r.out.find('\n') + 1);
    while (!probe_.empty() && probe_.back() == '\n') probe_.pop_back();
    ASSERT_TRUE(fs::exists(probe_)) << r.out;
  }
  static const TestBed& bed() { return TestBed::Get(); }

  std::string probe_;
  TempDir dir_{"wine-testbed"};
};

TEST_P(WineTestBed, WaveOutPlaysIntoTheAudioFile) {
  fs::path audio = dir_ / "audio.raw";
  ProcessLaunch launch = bed().Wine({probe_, "wave", "8000"}, Duration(60000),
                                {{"TESTBED_AUDIO_FILE", audio.string()}});
  ProcessResult r = RunProcess(launch);
  ASSERT_EQ(r.exit_code, 0) << r.Describe(launch);
  ASSERT_TRUE(fs::exists(audio)) << r.Describe(launch);
  std::string pcm = ReadFile(audio);
  // 8000 A-law bytes are 8000 16-bit samples; 0xAA, 0x2A decode to +32256, -32256.
  ASSERT_EQ(pcm.size(), 16000u);
  const std::string pair("\x00\x7e\x00\x82", 4);
  for (size_t i = 0; i < pcm.size(); i += 4) {
    ASSERT_EQ(pcm.substr(i, 4), pair) << "at byte " << i;
  }
}

TEST_P(WineTestBed, AComPortMappedToAPtyCarriesBytesBothWays) {
  Pty pty;
  ComPortMapping port = ComPortMapping::MapFree(bed().prefix(), pty.slave_path());
  LiveProcess probe(bed().Wine({probe_, "com", std::to_string(port.number()), "8"}, Duration(30000)));
  auto opened = probe.ReadLine(Duration(15000));
  ASSERT_EQ(opened, "open") << probe.Wait().Describe(probe.launch());

  // Bytes a cooked terminal would change: CR, LF, XON/XOFF, ^C, DEL, the top bit.
  pty.Write({0x0D, 0x0A, 0x11, 0x13, 0x03, 0x7F, 0x80, 0xFF});
  EXPECT_EQ(probe.ReadLine(Duration(10000)), "read 0D 0A 11 13 03 7F 80 FF");
  EXPECT_EQ(pty.ReadUpTo(8, 10000), (Bytes{0xFF, 0x80, 0x7F, 0x03, 0x13, 0x11, 0x0A, 0x0D}));
  ProcessResult r = probe.Wait();
  EXPECT_EQ(r.exit_code, 0) << r.Describe(probe.launch());
}

TEST_P(WineTestBed, DebuggerOutputShowsUnderWinedebugDebugstr) {
  ProcessLaunch launch = bed().Wine({probe_, "debug", "[Cmd] probe line"}, Duration(30000),
                                {{"WINEDEBUG", "+debugstr"}});
  ProcessResult r = RunProcess(launch);
  EXPECT_EQ(r.exit_code, 0) << r.Describe(launch);
  EXPECT_NE(r.err.find("[Cmd] probe line"), std::string::npos) << r.Describe(launch);
}

// The bed is the one ctest handed this test (run by hand: TESTBED_BED, else bed 0), and
// a Wine program of the test writes into that bed's prefix and no other.
TEST_P(WineTestBed, AWineProgramRunsInTheBedCtestHandedTheTest) {
  std::string want = "0";
  if (const char* chosen = std::getenv("TESTBED_BED"); chosen && *chosen) want = chosen;
  if (const char* handed = std::getenv("CTEST_RESOURCE_GROUP_0_WINEBED")) {
    const std::string text = handed;
    const size_t id = text.find("id:");
    ASSERT_NE(id, std::string::npos) << text;
    want = text.substr(id + 3, text.find(',', id) == std::string::npos ? std::string::npos
                                                                       : text.find(',', id) - id - 3);
  }
  EXPECT_EQ(bed().bed(), want);
  const fs::path beds = LookupVariable(bed().wine_env(), "TESTBED_BEDS_DIR").value_or("");
  ASSERT_FALSE(beds.empty());
  EXPECT_EQ(bed().prefix(), beds / want / "wineprefix");
  EXPECT_EQ(LookupVariable(bed().wine_env(), "HOME").value_or(""), (beds / want / "winehome").string());

  const std::string name = "bed-check-" + std::to_string(getpid()) + "-" + ArchName(GetParam()) + ".txt";
  const fs::path written = bed().prefix() / "drive_c/users/Public" / name;
  ProcessLaunch launch = bed().Wine(
      {TestBed::SystemProgram(GetParam(), "cmd.exe"), "/c", "echo", "bed", ">", "C:\\users\\Public\\" + name},
      Duration(60000));
  ProcessResult r = RunProcess(launch);
  EXPECT_EQ(r.exit_code, 0) << r.Describe(launch);
  EXPECT_TRUE(fs::exists(written)) << written << "\n" << r.Describe(launch);
  std::error_code ignored;
  fs::remove(written, ignored);
}

INSTANTIATE_TEST_SUITE_P(Arch, WineTestBed, ::testing::ValuesIn(kArchs),
                         [](const auto& info) { return std::string(ArchName(info.param)); });

}  // namespace
}  // namespace testbed
