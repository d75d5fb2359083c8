// Without one of the reader maker's libraries the control's library does not load:
// regsvr32 fails and writes nothing, and a library that goes away after registration
// makes the creation fail while the page's container lives on. (What registration
// writes, and what unregistering takes out, is checked for every control by the suite
// in tests/controls.)
#include "cardlet_bed.h"
#include "testbed/insertable_registration.h"
#include "testbed/wine_tools.h"

namespace cardlet_it {
namespace {

using testbed::QueryKey;
using testbed::Registration;

std::string ClassKey() { return std::string("HKCR\\CLSID\\") + kClsid; }

std::string Lines(const std::vector<std::string>& problems) {
  std::string out;
  for (const std::string& p : problems) out += p + "\n";
  return out;
}

class CardletRegistration : public CardletTest {
 protected:
  testbed::ProcessResult Regsvr32(const std::filesystem::path& dll, Registration what) {
    testbed::ProcessLaunch launch = testbed::Regsvr32(arch(), dll, what);
    testbed::ProcessResult r = testbed::RunProcess(launch);
    last_ = r.Describe(launch);
    return r;
  }

  testbed::InsertableControlLayout Layout() const {
    return {kClsid, kProgId, "Cardlet Control", kPageClsid, "Cardlet Property Page", kLibid,
            "Cardlet ActiveX Control module", testbed::ToWindowsPath(Dll())};
  }

  std::string last_;
};

TEST_P(CardletRegistration, WithoutAReaderLibraryRegistrationFailsAndWritesNothing) {
  ASSERT_EQ(Regsvr32(Dll(), Registration::kUnregister).exit_code, 0) << last_;
  ForgetRegistrations();
  // The control installed in a folder of its own with one of the two libraries beside
  // it; the other is nowhere on the search path.
  for (const char* present : {"MUR200.dll", "CPU_SM1.dll"}) {
    testbed::TempDir install("cardlet-install");
    std::filesystem::copy_file(Dll(), install / "Cardlet.ocx");
    std::filesystem::copy_file(BesideDll(present), install / present);
    testbed::ProcessResult r = Regsvr32(install / "Cardlet.ocx", Registration::kRegister);
    EXPECT_NE(r.exit_code, 0) << "only " << present << ":\n" << last_;
    const std::vector<std::string> problems = testbed::CheckUnregistered(arch(), Layout());
    EXPECT_TRUE(problems.empty()) << "only " << present << ":\n" << Lines(problems);
  }
  // With both beside it, the same copy registers; a library that goes away afterwards
  // makes the creation fail, and the page's container lives on.
  testbed::TempDir install("cardlet-install");
  for (const char* file : {"MUR200.dll", "CPU_SM1.dll"}) std::filesystem::copy_file(BesideDll(file), install / file);
  std::filesystem::copy_file(Dll(), install / "Cardlet.ocx");
  ASSERT_EQ(Regsvr32(install / "Cardlet.ocx", Registration::kRegister).exit_code, 0) << last_;
  EXPECT_TRUE(QueryKey(arch(), ClassKey()));
  std::filesystem::rename(install / "CPU_SM1.dll", install / "CPU_SM1.gone");
  testbed::HostRun run = testbed::RunHost(arch(), {std::string("create ") + kProgId}, dir_);
  EXPECT_EQ(run.log.Count("created"), 0u) << run.log.Text();
  EXPECT_EQ(run.log.Count("fail", "create"), 1u) << run.log.Text();
  EXPECT_EQ(run.log.Count("crash"), 0u) << run.log.Text();
  std::filesystem::rename(install / "CPU_SM1.gone", install / "CPU_SM1.dll");
  EXPECT_EQ(Regsvr32(install / "Cardlet.ocx", Registration::kUnregister).exit_code, 0) << last_;
  const std::string failed = EnsureRegistered();
  EXPECT_TRUE(failed.empty()) << failed;
}

INSTANTIATE_TEST_SUITE_P(Arch, CardletRegistration, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace cardlet_it
