// The reader maker's libraries misbehaving, as a table, against Cardlet: each entry
// failing with the codes a reader gives and with results past them (negative, high bits
// set), a read that leaves garbage in the buffer, each entry blocking for a while (the
// call is synchronous: it must come back right after the delay with the right text),
// answers that come from a thread of the library's own, and a library that dispatches
// the container's messages while it blocks. After each fault the next read
// of a good card gives its identifier, the libraries see exactly the calls that step
// allows (no close after a failed start or open, a close after a read either way), and
// in the one container process that ran every row nothing is left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testbed/control_registration.h"
#include "testbed/host_script.h"
#include "testbed/paths.h"
#include "testbed/test_bed.h"
#include "text_codec.h"

namespace hostile_it {
namespace {

using testbed::Arch;

constexpr char kProgId[] = "CARDLET.CardletCtrl.1";
constexpr char kArtefact[] = "cardlet/win/Cardlet.ocx";

// The card on the reader whenever a row does not say otherwise: 0x44332211.
constexpr char kCardLine[] = "card 11 22 33 44";
constexpr char kCardText[] = "1144201745";

constexpr char kStartFailed[] = u8"连接读卡器失败";
std::string OpenFailed(const std::string& reason) { return u8"打开读卡器失败，原因=" + reason; }
std::string ReadFailed(const std::string& reason) { return u8"读卡失败，原因=" + reason; }

// The stand-ins' log lines.
const std::string kInit = "MUR200Init -> 1";
const std::string kOpen = "MUR200Open 0 -> 0";
const std::string kExit = "MUR200Exit";
const std::string kThread = " [library thread]";
std::string Read(const std::string& answer) { return "CPU_SM1#7 1 4 buffer(zeroed) -> " + answer; }

// A hundred bytes of garbage, zeros among them; the first four that are not zero are
// E5 EC E5 5F.
const std::string kGarbage =
    "00 00 E5 00 EC 00 00 E5 5F 5C F1 5D 2E E2 99 46 2C 13 C8 E5 4E 05 1E 1C 10 5F 79 0D EB A5 "
    "DF 62 75 94 FD 00 29 E8 8C CE 28 80 9F 73 91 0D 21 35 CB 35 92 C3 20 06 00 6B 69 18 EE BE "
    "C9 D4 23 63 88 AA 2A 9D A8 05 CF 3A 42 7C 31 03 1C EC F7 58 5E E3 5F 41 D4 C2 39 C8 D5 6A "
    "00 88 99 08 69 5D C7 31 13 48";

struct LibraryFault {
  const char* name;
  // The stand-ins' lines for this one call: one for every entry the call reaches, so
  // that each row's lines are used by its own call.
  std::string script;
  std::string text;  // what ReadCardID returns, UTF-8
  std::vector<std::string> calls;
  unsigned delay_ms;  // the scripted waits of the call
};

constexpr unsigned kDelay = 800;
const std::string kLate = " delay " + std::to_string(kDelay);

std::vector<LibraryFault> Faults() {
  return {
      // Every call fails.
      {"InitAnswersZero", "init 0\n", kStartFailed, {"MUR200Init -> 0"}, 0},
      {"InitAnswersMinusOne", "init -1\n", kStartFailed, {"MUR200Init -> -1"}, 0},
      {"InitAnswersTheMostNegative", "init 0x80000000\n", kStartFailed, {"MUR200Init -> -2147483648"}, 0},
      {"OpenAnswers1f", "init 1\nopen 0x1f\n", OpenFailed("1f"), {kInit, "MUR200Open 0 -> 31"}, 0},
      {"OpenAnswers1", "init 1\nopen 1\n", OpenFailed("1"), {kInit, "MUR200Open 0 -> 1"}, 0},
      {"OpenAnswersFf", "init 1\nopen 0xff\n", OpenFailed("ff"), {kInit, "MUR200Open 0 -> 255"}, 0},
      {"OpenAnswersMinusOne", "init 1\nopen -1\n", OpenFailed("ff"), {kInit, "MUR200Open 0 -> -1"}, 0},
      {"OpenAnswersHighBitsAndOne", "init 1\nopen 0x80000001\n", OpenFailed("1"),
       {kInit, "MUR200Open 0 -> -2147483647"}, 0},
      {"ReadAnswersNoCard", "init 1\nopen 0\nread 1\nexit\n", ReadFailed("1"), {kInit, kOpen, Read("1"), kExit}, 0},
      {"ReadAnswers3", "init 1\nopen 0\nread 3\nexit\n", ReadFailed("3"), {kInit, kOpen, Read("3"), kExit}, 0},
      {"ReadAnswersFf", "init 1\nopen 0\nread 0xff\nexit\n", ReadFailed("ff"), {kInit, kOpen, Read("255"), kExit}, 0},
      {"ReadAnswersMinusOne", "init 1\nopen 0\nread -1\nexit\n", ReadFailed("ff"),
       {kInit, kOpen, Read("-1"), kExit}, 0},
      {"ReadAnswersAWideCode", "init 1\nopen 0\nread 0x7FFFFF02\nexit\n", ReadFailed("2"),
       {kInit, kOpen, Read("2147483394"), kExit}, 0},
      {"ReadFailsAndLeavesGarbage", "init 1\nopen 0\nread 5 " + kGarbage + "\nexit\n", ReadFailed("5"),
       {kInit, kOpen, Read("5 " + kGarbage), kExit}, 0},
      // Results whose low byte is 0 are successes, whatever the bits above it say.
      {"OpenAnswersHighBitsOnly", "init 1\nopen -256\nread 0\nexit\n", kCardText,
       {kInit, "MUR200Open 0 -> -256", Read("0 11 22 33 44"), kExit}, 0},
      {"ReadAnswersHighBitsOnly", "init 1\nopen 0\nread -256 DE AD\nexit\n", "44510",
       {kInit, kOpen, Read("-256 DE AD"), kExit}, 0},
      {"ReadFillsTheBufferWithGarbage", "init 1\nopen 0\nread 0 " + kGarbage + "\nexit\n", "1608903909",
       {kInit, kOpen, Read("0 " + kGarbage), kExit}, 0},
      // Every call blocks for a while.
      {"InitBlocks", "init 1" + kLate + "\nopen 0\nread 0\nexit\n", kCardText,
       {kInit, kOpen, Read("0 11 22 33 44"), kExit}, kDelay},
      {"OpenBlocks", "init 1\nopen 0" + kLate + "\nread 0\nexit\n", kCardText,
       {kInit, kOpen, Read("0 11 22 33 44"), kExit}, kDelay},
      {"ReadBlocks", "init 1\nopen 0\nread 0" + kLate + "\nexit\n", kCardText,
       {kInit, kOpen, Read("0 11 22 33 44"), kExit}, kDelay},
      {"ExitBlocks", "init 1\nopen 0\nread 0\nexit" + kLate + "\n", kCardText,
       {kInit, kOpen, Read("0 11 22 33 44"), kExit}, kDelay},
      {"InitFailsLate", "init 0" + kLate + "\n", kStartFailed, {"MUR200Init -> 0"}, kDelay},
      {"OpenFailsLate", "init 1\nopen 0x1f" + kLate + "\n", OpenFailed("1f"), {kInit, "MUR200Open 0 -> 31"}, kDelay},
      {"ReadFailsLate", "init 1\nopen 0\nread 3" + kLate + "\nexit\n", ReadFailed("3"),
       {kInit, kOpen, Read("3"), kExit}, kDelay},
      // Answers from a thread of the library's own.
      {"AnsweredFromTheLibrarysThreads", "init 1 thread\nopen 0 thread\nread 0 AB CD thread delay 300\nexit thread\n",
       "52651", {kInit + kThread, kOpen + kThread, Read("0 AB CD") + kThread, kExit + kThread}, 300},
      {"OpenFailsOnTheLibrarysThread", "init 1\nopen 0x1f thread\n", OpenFailed("1f"),
       {kInit, "MUR200Open 0 -> 31" + kThread}, 0},
  };
}

// A read of the good card, scripted line by line like the faults.
const LibraryFault& GoodRead() {
  static const LibraryFault good{"GoodCard", "init 1\nopen 0\nread 0\nexit\n", kCardText,
                                 {kInit, kOpen, Read("0 11 22 33 44"), kExit}, 0};
  return good;
}

// The rows that wait run once; the quick ones this many times more, so that anything a
// fault leaves behind adds up past the figures' noise. A round of the quick ones comes
// first as the warm-up: the first answer from a thread of the library's own makes Wine
// commit some 4 MB once.
constexpr int kQuickRounds = 8;
// A call comes back this soon after its scripted waits (a loaded machine under Wine).
constexpr unsigned kSlackMs = 1500;

std::string HostBstr(const std::string& utf8) { return "bstr:\"" + host::EscapeText(text::Utf8ToUtf16(utf8)) + "\""; }


// "name=value" fields of a figures record.
long Figure(const testbed::LogRecord& r, const std::string& name) {
  std::istringstream words(r.field(1));
  for (std::string word; words >> word;) {
    if (word.rfind(name + "=", 0) == 0) return std::stol(word.substr(name.size() + 1));
  }
  return -1;
}

// One ReadCardID of the run: what it returned and how long it took.
struct Call {
  std::string outcome;
  long took_ms = -1;
};

std::vector<Call> Calls(const testbed::HostLog& log) {
  std::vector<Call> calls;
  for (const auto& r : log.records()) {
    if (r.kind == "call") calls.emplace_back();
    if (calls.empty()) continue;
    if (r.kind == "result") calls.back().outcome = r.field(1);
    if (r.kind == "error") calls.back().outcome = "error " + r.field(1);
    if (r.kind == "took") calls.back().took_ms = std::stol(r.field(1));
  }
  return calls;
}

// The answer of the script's DllCanUnloadNow, "" when none came.
std::string CanUnload(const testbed::HostLog& log) {
  const auto answers = log.All("canunload");
  return answers.empty() ? "" : answers.front().field(0);
}

class ReaderLibraryFaults : public ::testing::TestWithParam<Arch> {
 protected:
  void SetUp() override {
    const auto& bed = testbed::TestBed::Get();
    const std::string missing = bed.WhatIsMissing({Exe(), bed.Artefact(arch(), kArtefact)});
    ASSERT_TRUE(missing.empty()) << missing;
    const std::string error = testbed::EnsureRegistered(arch(), kArtefact);
    ASSERT_TRUE(error.empty()) << error;
  }
  Arch arch() const { return GetParam(); }
  testbed::Variables Variables() const {
    return {{"READER_STANDIN_SCRIPT", testbed::ToWindowsPath(dir_ / "reader-script.txt")},
            {"READER_STANDIN_LOG", testbed::ToWindowsPath(dir_ / "reader.log")}};
  }
  std::vector<std::string> ReaderLog() const { return testbed::SplitLines(testbed::ReadFile(dir_ / "reader.log")); }
  testbed::fs::path Exe() const { return testbed::TestBed::Get().ArchDir(arch()) / "tools/hostile/hostile.exe"; }

  testbed::TempDir dir_{"reader-faults"};
};

TEST_P(ReaderLibraryFaults, EachFaultGetsItsTextAndTheNextCardIsRead) {
  // The calls in order: a warm-up round of the quick faults, every fault, then the quick
  // ones again; each fault is followed by a good read.
  const std::vector<LibraryFault> faults = Faults();
  std::vector<const LibraryFault*> plan;
  size_t warmup = 0;
  for (int round = -1; round <= kQuickRounds; ++round) {
    if (round == 0) warmup = plan.size();
    for (const LibraryFault& fault : faults) {
      if (round != 0 && fault.delay_ms > 0) continue;
      plan.push_back(&fault);
      plan.push_back(&GoodRead());
    }
  }
  std::string script = std::string(kCardLine) + "\n";
  for (const LibraryFault* call : plan) script += call->script;
  dir_.WriteFile("reader-script.txt", script);

  const auto launch = testbed::TestBed::Get().Wine(
      {Exe().string(), "repeat", kProgId, std::to_string(plan.size() - warmup), "--member", "ReadCardID", "--warmup",
       std::to_string(warmup)},
      testbed::Duration(120000), Variables());
  const testbed::ProcessResult r = testbed::RunProcess(launch);
  ASSERT_FALSE(r.timed_out) << "hang\n" << r.Describe(launch);
  ASSERT_EQ(r.exit_code, 0) << "crash\n" << r.Describe(launch);
  EXPECT_TRUE(r.fatal_exceptions.empty()) << r.Describe(launch);
  const testbed::HostLog log(testbed::ParseLog(r.out));
  ASSERT_TRUE(log.Done()) << r.Describe(launch);

  // Each call's text and time.
  const std::vector<Call> calls = Calls(log);
  ASSERT_EQ(calls.size(), plan.size()) << log.Text();
  for (size_t i = 0; i < plan.size(); ++i) {
    const LibraryFault& row = *plan[i];
    SCOPED_TRACE(std::string(row.name) + ", call " + std::to_string(i));
    EXPECT_EQ(calls[i].outcome, HostBstr(row.text));
    EXPECT_GE(calls[i].took_ms + 20, long(row.delay_ms));  // the tick count's steps
    EXPECT_LE(calls[i].took_ms, long(row.delay_ms + kSlackMs));
  }

  // The libraries saw each call's steps and nothing else; every scripted answer was used.
  std::vector<std::string> expected, rows;
  for (const LibraryFault* call : plan) {
    expected.insert(expected.end(), call->calls.begin(), call->calls.end());
    rows.insert(rows.end(), call->calls.size(), call->name);
  }
  const std::vector<std::string> seen = ReaderLog();
  EXPECT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size() && i < expected.size(); ++i) {
    if (seen[i] == expected[i]) continue;
    ADD_FAILURE() << "log line " << i << " (" << rows[i] << "): " << seen[i] << "\nexpected: " << expected[i];
    break;  // the rest follows from the first difference
  }
  EXPECT_EQ(testbed::ReadFile(dir_ / "reader-script.txt"), std::string(kCardLine) + "\n");

  // Nothing left behind after the warm-up: not one object a fault.
  const auto start = log.All("figures", "start"), end = log.All("figures", "end");
  ASSERT_EQ(start.size(), 1u) << log.Text();
  ASSERT_EQ(end.size(), 1u) << log.Text();
  const auto growth = [&](const char* name) { return Figure(end[0], name) - Figure(start[0], name); };
  EXPECT_LE(growth("handles"), 2) << start[0].line << "\n" << end[0].line;
  EXPECT_LE(growth("gdi"), 2) << start[0].line << "\n" << end[0].line;
  EXPECT_LE(growth("windows"), 0) << start[0].line << "\n" << end[0].line;
  EXPECT_LE(growth("heap"), 2 * 1024) << start[0].line << "\n" << end[0].line;
  EXPECT_LE(growth("private"), 256 * 1024) << start[0].line << "\n" << end[0].line;

  std::ostringstream figures;
  figures << "ring Cardlet " << testbed::ArchName(arch()) << " library-faults rows=" << faults.size()
          << " calls=" << plan.size();
  for (const char* name : {"handles", "gdi", "windows", "heap", "private"}) {
    figures << " " << name << "=" << Figure(start[0], name) << "->" << Figure(end[0], name);
  }
  figures << " crashes=0 hangs=0\n";
  std::fputs(figures.str().c_str(), stdout);
  testbed::AppendLine("ring-figures.txt", figures.str());
}

// A library that dispatches the container's messages while it blocks (as one with a
// window of its own does): the page's timer runs inside ReadCardID. It may read the card
// again there, each read getting its own cycle and text, or let the control go, and the
// call on the stack still returns its text, with nothing of the control running on in
// freed memory (Wine's heap check fills freed blocks) and the library unloadable after.
TEST_P(ReaderLibraryFaults, ALibraryThatDispatchesMessagesWhileItBlocks) {
  testbed::HostOptions options;
  options.timeout = testbed::Duration(30000);
  options.vars = Variables();
  options.vars.push_back({"WINEDEBUG", "warn+heap"});
  const auto run = [&](const std::string& script, const std::string& timer) {
    dir_.WriteFile("reader-script.txt", std::string(kCardLine) + "\n" + script);
    std::filesystem::remove(dir_ / "reader.log");
    const testbed::HostRun r = testbed::RunHost(
        arch(), {std::string("create ") + kProgId, "after 100 " + timer, "call ReadCardID", "canunload Cardlet.ocx"},
        dir_, options);
    EXPECT_EQ(r.process.exit_code, 0) << r.Describe();
    EXPECT_TRUE(r.log.Done()) << r.Describe();
    EXPECT_TRUE(r.process.fatal_exceptions.empty()) << r.Describe();
    EXPECT_EQ(r.process.err.find(":heap:"), std::string::npos) << r.process.err;
    EXPECT_EQ(r.log.Count("timer"), 1u) << r.log.Text();
    EXPECT_EQ(testbed::ReadFile(dir_ / "reader-script.txt"), std::string(kCardLine) + "\n");
    return r;
  };
  const std::string good = Read("0 11 22 33 44");
  {
    SCOPED_TRACE("read again from inside the library's wait");
    // The outer call holds its init line; the inner read takes the first lines of the others.
    const testbed::HostRun r = run("init 1 delay 600 pump\ninit 1\nopen 0\nopen 0\nread 0 AB CD\nread 0\nexit\nexit\n",
                                   "call ReadCardID");
    EXPECT_EQ(r.log.Outcomes("ReadCardID"), (std::vector<std::string>{"bstr:\"52651\"", HostBstr(kCardText)}))
        << r.log.Text();
    EXPECT_EQ(ReaderLog(), (std::vector<std::string>{kInit, kOpen, Read("0 AB CD"), kExit, kInit, kOpen, good, kExit}));
    // The control is still the page's: its library stays.
    EXPECT_EQ(CanUnload(r.log), "0x00000001") << r.log.Text();
  }
  {
    SCOPED_TRACE("the control let go from inside the library's wait");
    const testbed::HostRun r = run("init 1\nopen 0\nread 0 delay 600 pump\nexit\n", "drop");
    EXPECT_EQ(r.log.Outcomes("ReadCardID"), std::vector<std::string>{HostBstr(kCardText)}) << r.log.Text();
    EXPECT_EQ(ReaderLog(), (std::vector<std::string>{kInit, kOpen, good, kExit}));
    // Let go while the call was on the stack; the call returned after, and then nothing
    // of the library was left.
    std::vector<std::string> steps;
    for (const auto& record : r.log.records()) {
      if (record.kind == "timer" || record.kind == "released" || record.kind == "result" || record.kind == "canunload") {
        steps.push_back(record.kind + " " + record.field(0));
      }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"timer drop", "released ", "result ReadCardID", "canunload 0x00000000"}))
        << r.log.Text();
  }
}

INSTANTIATE_TEST_SUITE_P(Arch, ReaderLibraryFaults, ::testing::ValuesIn(testbed::kArchs),
                         [](const ::testing::TestParamInfo<Arch>& info) { return testbed::ArchName(info.param); });

}  // namespace
}  // namespace hostile_it
