// The card-number reader misbehaving, as a table: a megabyte of garbage at the receive
// path, a frame dribbled one byte every 200 ms, and the reader unplugged (its pty gone)
// while the port is open and idle, then plugged in again and the port reopened. After
// each fault the next card presented is read, and the host process holds no more than
// after a warm-up that ran the same fault once.
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "testbed/com_port.h"
#include "testbed/simulator.h"
#include "resource_growth.h"
#include "wren_bed.h"

namespace wren_it {
namespace {

using testbed::HostScript;

struct SerialFault {
  const char* name;
  // What the reader sends once the port is open: simulator command lines, each followed
  // by a pause of `pause_ms`.
  std::vector<std::string> sends;
  int pause_ms;
  bool unplug;  // the reader goes away; a new one comes on the same port, which is reopened
};

std::vector<SerialFault> Faults() {
  std::vector<std::string> flood(256, "noise 4096");
  std::vector<std::string> dribble;
  for (const char* byte : {"02", "00", "0A", "0B", "0C", "0D", "0E", "0B"}) dribble.push_back(std::string("raw ") + byte);
  return {
      {"GarbageFlood", flood, 0, false},
      {"Dribble", dribble, 200, false},
      {"UnpluggedWhileIdle", {"quit"}, 0, true},
  };
}

constexpr char kCard[] = "0102030405";
constexpr char kWarmCard[] = "0605040302";

class SerialFaults : public WrenTest {
 protected:
  // A fault's round takes longer than the bed's usual wait.
  std::string WaitForGo(const std::string& name) const { return ControlBed::WaitForGo(name, Duration(60000)); }
  // The name of a go-ahead file: the row's and the round's own (the folder is the test's).
  static std::string Flag(const char* what, const SerialFault& fault, const std::string& round) {
    return std::string(what) + "-" + fault.name + "-" + round;
  }
  static std::unique_ptr<testbed::Simulator> Reader() {
    return std::make_unique<testbed::Simulator>(WREN_SIM_PATH,
                                                std::vector<std::string>{"--exit-on-eof", "--max-seconds", "300"});
  }
};

TEST_P(SerialFaults, TheNextCardIsReadAfterEachFaultAndNothingIsKept) {
  for (const SerialFault& fault : Faults()) {
    SCOPED_TRACE(fault.name);
    const auto started = std::chrono::steady_clock::now();
    auto reader = Reader();
    const testbed::ComPortMapping mapping = testbed::ComPortMapping::MapFree(bed().prefix(), reader->device());
    std::optional<testbed::ComPortMapping> replugged;
    const std::string open = "call OpenPort " + std::to_string(mapping.number());
    // Two rounds in one process: the warm-up (the fault at a sixteenth of its size, a card
    // of its own) and the row; the resources are counted between them and at the end,
    // both times with the port open and a card read.
    HostScript script{"create PWren.Wren", open};
    for (const char* round : {"warm", "row"}) {
      script.Add("signal opened-" + std::string(round)).Add(WaitForGo(Flag("faulted", fault, round)));
      if (fault.unplug) script.Add("call ClosePort").Add(open);
      script.Add("pump 500").Add("signal ready-" + std::string(round)).Add(WaitForGo(Flag("sent", fault, round)));
      script.Add("pump 1500").Add("call GetCardNo").Add("resources");
    }
    script.Add("release");
    testbed::LiveHost host(arch(), script, dir_);

    for (const std::string round : {"warm", "row"}) {
      const bool warm = round == "warm";
      ASSERT_TRUE(host.WaitFor("signal", "opened-" + round, Duration(30000))) << host.Abort().Describe();
      const size_t sends = warm && fault.sends.size() > 16 ? fault.sends.size() / 16 : fault.sends.size();
      for (size_t i = 0; i < sends; ++i) {
        const std::string& line = fault.sends[i];
        if (line == "quit") {
          try {
            reader->Command("quit", "stop");
          } catch (const std::runtime_error&) {
            // It may be gone before its last line is read.
          }
          continue;
        }
        reader->Command(line, "sent ", Duration(20000));
        // Read what the host wrote meanwhile, so that it never stops at a full pipe.
        host.WaitFor("signal", "-", Duration(fault.pause_ms));
      }
      if (fault.unplug) {
        reader = Reader();
        replugged.emplace(bed().prefix(), mapping.number(), reader->device());
      }
      Go(Flag("faulted", fault, round));
      ASSERT_TRUE(host.WaitFor("signal", "ready-" + round, Duration(30000))) << host.Abort().Describe();
      reader->Command(std::string("card ") + (warm ? kWarmCard : kCard));
      Go(Flag("sent", fault, round));
    }
    const testbed::HostRun run = host.Finish();
    EXPECT_EQ(run.process.exit_code, 0) << run.Describe();
    EXPECT_TRUE(run.log.Done()) << run.Describe();
    EXPECT_EQ(run.log.Count("timeout"), 0u) << run.log.Text();
    const auto opened = run.log.Outcomes("OpenPort");
    EXPECT_EQ(opened, std::vector<std::string>(fault.unplug ? 3 : 1, "bool:-1")) << run.log.Text();
    EXPECT_EQ(run.log.Outcomes("GetCardNo"),
              (std::vector<std::string>{std::string("bstr:\"") + kWarmCard + "\"", std::string("bstr:\"") + kCard + "\""}))
        << run.log.Text();
    const hostile_it::ResourceCounts counts = hostile_it::ExpectNothingKept(run.log);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    hostile_it::ReportRow("Wren", arch(), fault.name, ms.count(), counts);
  }
}

INSTANTIATE_TEST_SUITE_P(Arch, SerialFaults, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace wren_it
