// The contactless reader misbehaving, as a table: a megabyte of noise at the receive path
// (idle in either mode, and while a command waits for its reply), a reply dribbled one
// byte every 200 ms, and the reader unplugged (its pty gone) while the port is open and
// idle, then plugged in again on the same COM port and the port reopened. Each row runs
// in one host process: a warm-up in both modes, the process's resources counted, the
// fault, the row's own answers, then the port reopened and a card found, and the
// resources counted again.
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fault_plan.h"
#include "plover_bed.h"
#include "resource_growth.h"

namespace plover_it {
namespace {

constexpr size_t kFloodBytes = 1048576;
// The control's receive buffer: what a command can find waiting at most.
constexpr size_t kReceiveBuffer = 1024;
const std::string kFindCard = CallLine("FunFindCard", {Quoted("0")});
const std::string kBeep = CallLine("FunBeepLED", {Quoted("3"), Quoted("10"), Quoted("10"), Quoted("20")});
const std::string kShowLcd = CallLine("FunShowLCD", {Quoted("hi")});

std::string NoiseHex(size_t count) { return ploversim::ToHex(ploversim::Noise(count)); }

// The reader's side of a row, as the test plays it while the host waits at a signal:
// simulator requests, and "await <prefix>" (a line of the simulator starting so),
// "await =<line>" (exactly that line), "unplug" (the reader and its pty go away),
// "replug" (a new reader on the same COM port).
struct ReaderStep {
  std::string signal;
  std::vector<std::string> actions;
};

// What the row's part of the log holds: records from the fault's first signal up to the
// tail, and the simulator's lines.
struct RowRun {
  testbed::HostLog log;
  std::vector<std::string> sim_lines;
};

struct PloverFault {
  const char* name;
  int mode;                         // the port's mode when the fault comes: 1 event, 2 polling
  std::vector<std::string> script;  // host lines; "@name" is a handshake at signal name
  std::vector<ReaderStep> reader;
  std::function<void(const RowRun&)> check;
};

// The texts FunGetEveData gave, in order.
std::vector<std::string> EventTexts(const testbed::HostLog& log) {
  std::vector<std::string> texts;
  for (const std::string& r : Results(log, "FunGetEveData")) {
    EXPECT_EQ(r.rfind("bstr:\"", 0), 0u) << r;
    texts.push_back(r.size() > 7 ? r.substr(6, r.size() - 7) : "");
  }
  return texts;
}

// A result text "<code><hex>" split at the code's length.
std::string HexAfter(const std::string& outcome, const std::string& code) {
  const std::string head = "bstr:\"" + code;
  if (outcome.rfind(head, 0) != 0 || outcome.back() != '"') return "?";
  return outcome.substr(head.size(), outcome.size() - head.size() - 1);
}

// "flood done sent=N lost=M" of the simulator's last flood.
std::pair<size_t, size_t> FloodFigures(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const std::string& line = *it;
    size_t sent = 0, lost = 0;
    if (std::sscanf(line.c_str(), "flood done sent=%zu lost=%zu", &sent, &lost) == 2) return {sent, lost};
  }
  ADD_FAILURE() << "the simulator told no end of its flood";
  return {0, 0};
}

// The bytes that went onto the line (`stream`, as hex) were read by the page's event
// handlers (`events`, in order) and by one command (`command`, its reply hex, possibly
// in two chunks with events between), each byte once, in order; only a tail of fewer
// than 8 bytes (below the notification threshold) may be left unread.
::testing::AssertionResult TilesTheStream(const std::string& stream, const std::vector<std::string>& events,
                                          const std::string& command) {
  size_t at = 0, taken = 0;  // hex digits: of the stream read, of the command's reply placed
  for (size_t i = 0; i < events.size(); ++i) {
    const std::string& text = events[i];
    if (stream.compare(at, text.size(), text) != 0) {
      // The command read the bytes before this event's: place as much of its reply as
      // brings the stream to where this event starts.
      size_t fit = 2;
      while (taken + fit <= command.size() &&
             !(stream.compare(at, fit, command, taken, fit) == 0 && stream.compare(at + fit, text.size(), text) == 0))
        fit += 2;
      if (taken + fit > command.size())
        return ::testing::AssertionFailure() << "event " << i << " is not the stream's next " << text.size() / 2
                                             << " bytes (at byte " << at / 2 << ")";
      at += fit;
      taken += fit;
    }
    at += text.size();
  }
  if (taken < command.size()) {
    if (stream.compare(at, command.size() - taken, command, taken, command.size() - taken) != 0)
      return ::testing::AssertionFailure() << "the command's reply is not the stream's bytes at byte " << at / 2;
    at += command.size() - taken;
  }
  if (stream.size() - at >= 16)
    return ::testing::AssertionFailure() << (stream.size() - at) / 2 << " bytes never reached the page";
  return ::testing::AssertionSuccess();
}

void ExpectOutcomes(const RowRun& run, const std::string& method, const std::vector<std::string>& expected) {
  EXPECT_EQ(Results(run.log, method), expected) << method << "\n" << run.log.Text().substr(0, 20000);
}

std::vector<PloverFault> Faults() {
  const std::string find_reply = std::string("1 ") + kFindCardReply;
  return {
      {"FloodWhileIdleInEventMode", 1,
       {"@faulted", "pump 500", CallLine("closePort"), "@open1", "@card", "pump 500"},
       {{"faulted", {"flood 1048576", "await flood done"}}, {"card", {"announce on", "card on"}}},
       [](const RowRun& run) {
         const auto [sent, lost] = FloodFigures(run.sim_lines);
         EXPECT_EQ(lost, 0u) << "the control stopped reading";
         EXPECT_EQ(sent, kFloodBytes);
         std::vector<std::string> texts = EventTexts(run.log);
         ASSERT_FALSE(texts.empty());
         // After the reopen, the card the reader announced.
         EXPECT_EQ(texts.back(), kFindCardReply);
         texts.pop_back();
         EXPECT_TRUE(TilesTheStream(NoiseHex(sent), texts, ""));
       }},
      {"FloodWhileIdleInPollingMode", 2,
       {"@faulted", kFindCard},
       {{"faulted", {"flood 1048576", "await flood done"}}},
       [](const RowRun& run) {
         // Nobody read: the line overran, and the command finds a full buffer of the
         // flood's first bytes, which it takes for a reply with an unknown header.
         EXPECT_GT(FloodFigures(run.sim_lines).second, 0u);
         ExpectOutcomes(run, "FunFindCard", {Bstr("2 " + NoiseHex(kReceiveBuffer))});
       }},
      {"FloodWhileACommandWaitsInPollingMode", 2,
       {"@faulted", kFindCard, "@flooded"},
       {{"faulted", {"fault flood 1048576"}}, {"flooded", {"await flood done"}}},
       [](const RowRun& run) {
         const std::vector<std::string> found = Results(run.log, "FunFindCard");
         ASSERT_EQ(found.size(), 1u);
         const std::string hex = HexAfter(found[0], "2 ");
         // The first chunk (3 bytes or more) and, when it was short of 8, a second.
         EXPECT_GE(hex.size(), 6u) << found[0];
         EXPECT_LE(hex.size(), 2 * (7 + kReceiveBuffer)) << found[0];
         EXPECT_EQ(hex, NoiseHex(hex.size() / 2)) << found[0];
       }},
      {"FloodWhileACommandWaitsInEventMode", 1,
       {"@faulted", kFindCard, "@flooded", "pump 500"},
       {{"faulted", {"fault flood 1048576"}}, {"flooded", {"await flood done"}}},
       [](const RowRun& run) {
         const auto [sent, lost] = FloodFigures(run.sim_lines);
         EXPECT_EQ(lost, 0u) << "the control stopped reading";
         // The receive handler takes what comes while the command waits; the command
         // gets what the handler left, or nothing.
         const std::vector<std::string> found = Results(run.log, "FunFindCard");
         ASSERT_EQ(found.size(), 1u);
         const bool nothing = found[0] == Bstr("0 ");
         const std::string hex = nothing ? "" : HexAfter(found[0], "2 ");
         EXPECT_NE(hex, "?") << found[0];
         std::string stream = NoiseHex(kFloodBytes) + kFindCardReply;
         stream.resize(2 * sent);
         EXPECT_TRUE(TilesTheStream(stream, EventTexts(run.log), hex));
       }},
      {"DribbledReplySeenWithinTheWait", 2,
       {"@faulted", kShowLcd, "@dribbled", kBeep},
       {{"faulted", {"fault dribble 200"}}, {"dribbled", {"await =tx 00"}}},
       [](const RowRun& run) {
         // Four bytes by 600 ms, within the display's 1000 ms; the check byte that came
         // after heads the next reply.
         ExpectOutcomes(run, "FunShowLCD", {Bstr("1 BBFFC084")});
         ExpectOutcomes(run, "FunBeepLED", {Bstr("3  00BBFFB0F4")});
       }},
      {"DribbledReplyThroughTheSecondWait", 2,
       {"@faulted", kFindCard, "@back"},
       {{"faulted", {"card off", "fault dribble 200"}}, {"back", {"card on"}}},
       [](const RowRun& run) {
         // No card: three bytes by 400 ms end the first wait, the status asks for one
         // more, and the second wait sees it come at 600 ms.
         ExpectOutcomes(run, "FunFindCard", {Bstr("2 BBFFA0E4")});
       }},
      {"DribbledReplyPastTheWait", 2,
       {"@faulted", kBeep, "@dribbled", kFindCard},
       {{"faulted", {"fault dribble 200"}}, {"dribbled", {"await =tx F4"}}},
       [](const RowRun& run) {
         // Two bytes by 250 ms: no reply; the four that came later start the next one.
         ExpectOutcomes(run, "FunBeepLED", {Bstr("0 ")});
         ExpectOutcomes(run, "FunFindCard", {Bstr("2 BBFFB0F4" + std::string(kFindCardReply))});
       }},
      {"UnpluggedWhileIdleInEventMode", 1,
       {"@faulted", CallLine("closePort"), "@open1", "@card", "pump 500"},
       {{"faulted", {"unplug", "replug"}}, {"card", {"announce on", "card on"}}},
       [](const RowRun& run) {
         ExpectOutcomes(run, "closePort", {"bool:-1"});
         ExpectOutcomes(run, "OpenPort1", {"bool:-1"});
         EXPECT_EQ(EventTexts(run.log), std::vector<std::string>{kFindCardReply});
       }},
      {"UnpluggedWhileIdleInPollingMode", 2,
       {"@faulted", "@open2", kFindCard},
       {{"faulted", {"unplug", "replug"}}},
       [find_reply](const RowRun& run) {
         // Opening an open port closes it first.
         ExpectOutcomes(run, "OpenPort2", {"bool:-1"});
         ExpectOutcomes(run, "FunFindCard", {Bstr(find_reply)});
       }},
  };
}

class PloverFaults : public PloverTest {
 protected:
  static std::unique_ptr<testbed::Simulator> Reader() {
    return std::make_unique<testbed::Simulator>(PLOVER_SIM_PATH,
                                                std::vector<std::string>{"--exit-on-eof", "--max-time", "300"});
  }
  std::string OpenLine(int mode, int port) const {
    return CallLine(mode == 1 ? "OpenPort1" : "OpenPort2", {Quoted(std::to_string(port)), Quoted("9600")});
  }
  std::string Flag(const std::string& row, const std::string& signal) const {
    return testbed::ToWindowsPath(dir_ / (row + "-" + signal));
  }

  HostScript Script(const PloverFault& fault, int port) const {
    HostScript script{"create PloverOCX.Plover", "on cardEvent call FunGetEveData"};
    // Warm-up: both modes, events of every size, every kind of reply the rows read.
    script.Add(OpenLine(1, port)).Add(kFindCard).Add(kBeep);
    script.Add("signal warm").Add("waitfile " + Flag(fault.name, "warm") + " 60000").Add("pump 300");
    script.Add(CallLine("closePort"));
    script.Add(OpenLine(2, port)).Add(kFindCard).Add(kShowLcd).Add(CallLine("closePort"));
    script.Add("resources").Add(OpenLine(fault.mode, port));
    for (const std::string& line : fault.script) {
      if (line == "@open1" || line == "@open2") {
        script.Add(OpenLine(line == "@open1" ? 1 : 2, port));
      } else if (line[0] == '@') {
        script.Add("signal " + line.substr(1)).Add("waitfile " + Flag(fault.name, line.substr(1)) + " 60000");
      }
      else {
        script.Add(line);
      }
    }
    // The control works again: a fresh polling session finds the card.
    script.Add("signal tail").Add(CallLine("closePort")).Add(OpenLine(2, port)).Add(kFindCard);
    script.Add(CallLine("closePort")).Add("pump 200").Add("resources").Add("release");
    return script;
  }

  // Waits for a line of the simulator, reading the host's log meanwhile: a host whose
  // log nobody reads stops at a full pipe, and then so does the control's receive path.
  static void AwaitLine(testbed::Simulator& sim, testbed::LiveHost& host, const std::string& wanted, size_t seen) {
    const bool exact = !wanted.empty() && wanted[0] == '=';
    const std::string text = exact ? wanted.substr(1) : wanted;
    auto matches = [&](const std::string& line) { return exact ? line == text : line.rfind(text, 0) == 0; };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      for (; seen < sim.lines().size(); ++seen)
        if (matches(sim.lines()[seen])) return;
      try {
        sim.Command("", text, Duration(50));  // an empty request answers nothing
      } catch (const std::runtime_error&) {
        // Nothing of the kind yet.
      }
      host.WaitFor("signal", "-", Duration(20));
    }
    ADD_FAILURE() << "the simulator never printed " << wanted;
  }
};

TEST_P(PloverFaults, TheControlWorksAfterEachFaultAndKeepsNothing) {
  for (const PloverFault& fault : Faults()) {
    SCOPED_TRACE(fault.name);
    const auto started = std::chrono::steady_clock::now();
    auto reader = Reader();
    const testbed::ComPortMapping mapping = testbed::ComPortMapping::MapFree(bed().prefix(), reader->device());
    std::optional<testbed::ComPortMapping> replugged;
    std::vector<std::string> sim_lines;
    testbed::LiveHost host(arch(), Script(fault, mapping.number()), dir_);

    std::vector<ReaderStep> steps{{"warm", {"flood 65536", "await flood done"}}};
    steps.insert(steps.end(), fault.reader.begin(), fault.reader.end());
    for (const ReaderStep& step : steps) {
      ASSERT_TRUE(host.WaitFor("signal", step.signal, Duration(30000))) << host.Abort().Describe();
      const size_t seen = reader->lines().size();
      for (const std::string& action : step.actions) {
        if (action == "unplug") {
          sim_lines.insert(sim_lines.end(), reader->lines().begin(), reader->lines().end());
          try {
            reader->Command("quit", "ok quit");
          } catch (const std::runtime_error&) {
            // It may be gone before its answer is read.
          }
          reader.reset();
        } else if (action == "replug") {
          reader = Reader();
          replugged.emplace(bed().prefix(), mapping.number(), reader->device());
        } else if (action.rfind("await ", 0) == 0) {
          AwaitLine(*reader, host, action.substr(6), seen);
        } else {
          reader->Command(action, "ok ");
        }
      }
      dir_.WriteFile(std::string(fault.name) + "-" + step.signal, "");
    }
    const testbed::HostRun run = host.Finish();
    sim_lines.insert(sim_lines.end(), reader->lines().begin(), reader->lines().end());
    EXPECT_EQ(run.process.exit_code, 0) << run.Describe();
    ASSERT_TRUE(run.log.Done()) << run.Describe();
    EXPECT_EQ(run.log.Count("crash"), 0u);
    EXPECT_EQ(run.log.Count("timeout"), 0u) << run.log.Text().substr(0, 20000);
    EXPECT_EQ(Boxes(run.log), std::vector<std::string>{});

    // The row's part: from its first signal to the tail.
    std::vector<testbed::LogRecord> row, tail;
    bool in_row = false, in_tail = false;
    for (const testbed::LogRecord& r : run.log.records()) {
      if (r.kind == "signal" && r.field(0) == fault.reader.front().signal) in_row = true;
      if (r.kind == "signal" && r.field(0) == "tail") in_tail = true;
      if (in_tail) tail.push_back(r);
      else if (in_row) row.push_back(r);
    }
    fault.check(RowRun{testbed::HostLog(row), sim_lines});

    const testbed::HostLog tail_log(tail);
    EXPECT_EQ(Results(tail_log, "OpenPort2"), std::vector<std::string>{"bool:-1"}) << tail_log.Text();
    EXPECT_EQ(Results(tail_log, "FunFindCard"), std::vector<std::string>{Bstr(std::string("1 ") + kFindCardReply)})
        << tail_log.Text();

    const hostile_it::ResourceCounts counts = hostile_it::ExpectNothingKept(run.log);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    hostile_it::ReportRow("Plover", arch(), fault.name, ms.count(), counts);
  }
}

INSTANTIATE_TEST_SUITE_P(Arch, PloverFaults, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace plover_it
