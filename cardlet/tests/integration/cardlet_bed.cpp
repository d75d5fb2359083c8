#include "cardlet_bed.h"

#include "testbed/locale.h"

namespace cardlet_it {

std::filesystem::path ProbeExe(Arch arch) {
  return testbed::TestBed::Get().Artefact(arch, "cardlet/tests/integration/win/cardlet_probe.exe");
}

testbed::Variables CardletTest::ReaderVariables(const std::string& locale) const {
  testbed::Variables vars = testbed::Locale(locale, CARDLET_LOCALE_DIR);
  vars.push_back({"READER_STANDIN_SCRIPT", testbed::ToWindowsPath(dir_ / "reader-script.txt")});
  vars.push_back({"READER_STANDIN_LOG", testbed::ToWindowsPath(dir_ / "reader.log")});
  return vars;
}

std::vector<std::string> CardletTest::ReaderLog() const {
  if (!std::filesystem::exists(dir_ / "reader.log")) return {};
  return testbed::SplitLines(testbed::ReadFile(dir_ / "reader.log"));
}

std::string CardletTest::ScriptLeft() const { return testbed::ReadFile(dir_ / "reader-script.txt"); }

testbed::ProcessResult CardletTest::RunProbe(const std::vector<std::string>& args, const testbed::Variables& vars,
                                             Duration timeout) {
  std::vector<std::string> argv{testbed::ToWindowsPath(ProbeExe(arch()))};
  argv.insert(argv.end(), args.begin(), args.end());
  testbed::ProcessLaunch launch = bed().Wine(argv, timeout, vars);
  testbed::ProcessResult r = testbed::RunProcess(launch);
  EXPECT_EQ(r.exit_code, 0) << r.Describe(launch);
  return r;
}

std::vector<std::vector<std::string>> ProbeRecords(const std::string& out) {
  std::vector<std::vector<std::string>> records;
  for (const std::string& line : testbed::SplitLines(out)) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
      const size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    records.push_back(fields);
  }
  return records;
}

}  // namespace cardlet_it
