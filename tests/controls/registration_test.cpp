// regsvr32 /s writes each control's class, ProgID and type library into the arch's
// registry view (an insertable control also its property page and its two
// safe-for-scripting categories); regsvr32 /u /s takes them out again (leaving the
// categories), and registering again brings them back.
#include "control_row_test.h"
#include "testbed/insertable_registration.h"
#include "testbed/wine_tools.h"

namespace controls_it {
namespace {

using testbed::QueryKey;
using testbed::Registration;

std::string Lines(const std::vector<std::string>& problems) {
  std::string out;
  for (const std::string& p : problems) out += p + "\n";
  return out;
}

std::string Replaced(std::string text, const std::string& placeholder, const std::string& by) {
  const size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), by);
  return text;
}

class ControlRegistration : public ControlRowTest {
 protected:
  void Regsvr32(Registration what) {
    testbed::ProcessLaunch launch = testbed::Regsvr32(arch(), Dll(), what);
    testbed::ProcessResult r = testbed::RunProcess(launch);
    EXPECT_EQ(r.exit_code, 0) << r.Describe(launch);
  }

  std::string WindowsDll() const { return testbed::ToWindowsPath(Dll()); }
  std::string Subkey(const std::string& subkey) const { return Replaced(subkey, "{arch}", testbed::ArchName(arch())); }

  testbed::InsertableControlLayout Layout() const {
    testbed::InsertableControlLayout layout = *expected().insertable;
    layout.dll = WindowsDll();
    return layout;
  }

  void ExpectRegistered() {
    for (const RegistryValue& v : expected().registered) {
      auto tree = QueryKey(arch(), v.key);
      if (!tree) {
        ADD_FAILURE() << v.key << " is missing";
        continue;
      }
      const std::string subkey = Subkey(v.subkey);
      if (v.name.empty()) {
        EXPECT_TRUE(tree->HasKey(subkey)) << v.key << " has no " << subkey << "\n" << tree->Dump();
      } else if (v.data.find("{dll}") != std::string::npos) {
        EXPECT_PRED2(testbed::SameWindowsPath, tree->Data(subkey, v.name), Replaced(v.data, "{dll}", WindowsDll()))
            << v.key << " " << subkey << "\n" << tree->Dump();
      } else {
        EXPECT_EQ(tree->Data(subkey, v.name), v.data) << v.key << " " << subkey << "\n" << tree->Dump();
      }
    }
    if (expected().insertable) {
      const std::vector<std::string> problems = testbed::CheckRegistered(arch(), Layout());
      EXPECT_TRUE(problems.empty()) << Lines(problems);
    }
  }

  void ExpectUnregistered() {
    for (const RegistryKey& k : expected().unregistered) {
      auto tree = QueryKey(arch(), k.key);
      if (k.subkey.empty()) {
        EXPECT_FALSE(tree) << k.key << " is still there";
      } else {
        const std::string subkey = Subkey(k.subkey);
        EXPECT_FALSE(tree && tree->HasKey(subkey)) << k.key << " still has " << subkey << "\n" << tree->Dump();
      }
    }
    if (expected().insertable) {
      const std::vector<std::string> problems = testbed::CheckUnregistered(arch(), Layout());
      EXPECT_TRUE(problems.empty()) << Lines(problems);
    }
  }
};

TEST_P(ControlRegistration, RegisterWritesTheClassItsProgIdAndItsTypeLibrary) {
  Regsvr32(Registration::kRegister);
  ExpectRegistered();
}

TEST_P(ControlRegistration, UnregisterRemovesWhatRegisterWroteAndRegisteringAgainBringsItBack) {
  Regsvr32(Registration::kUnregister);
  // The other arch may share keys with this one (the type library): register it again.
  ForgetRegistrations();
  ExpectUnregistered();

  const std::string failed = EnsureRegistered();
  ASSERT_TRUE(failed.empty()) << failed;
  ExpectRegistered();
  testbed::HostRun run = RunScript({"create " + expected().progid, "release"});
  EXPECT_EQ(run.log.Count("created"), 1u) << run.log.Text();
}

INSTANTIATE_TEST_SUITE_P(Manifest, ControlRegistration, ::testing::ValuesIn(EveryRowOnItsArchs()), RowOnArchName);

}  // namespace
}  // namespace controls_it
