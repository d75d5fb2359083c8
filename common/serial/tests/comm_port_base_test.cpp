#include "serial/comm_port_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/runtime_error.h"
#include "serial/comm_errors.h"

namespace serial {
namespace {

// A device whose every operation is recorded and whose failures are scripted.
class ScriptedPort final : public CommPortBase {
 public:
  ~ScriptedPort() override { CloseBeforeDestruction(); }

  void Arrive(const Bytes& bytes) {
    waiting.insert(waiting.end(), bytes.begin(), bytes.end());
    ReceiveArrived();
  }

  std::optional<rt::ErrorKind> open_failure;
  std::optional<rt::ErrorKind> apply_failure;
  std::vector<std::string> calls;
  std::vector<Settings> applied;
  Bytes written;
  Bytes waiting;
  std::function<void()> on_close;

 private:
  void DeviceOpen(int16_t number, const Settings& settings) override {
    calls.push_back("open " + std::to_string(number));
    if (open_failure) rt::Raise(*open_failure);
    applied.push_back(settings);
  }
  void DeviceClose() noexcept override {
    calls.push_back("close");
    waiting.clear();
    if (on_close) on_close();
  }
  void DeviceApplySettings(const Settings& settings) override {
    calls.push_back("apply");
    if (apply_failure) rt::Raise(*apply_failure);
    applied.push_back(settings);
  }
  void DeviceWrite(const Bytes& bytes) override {
    written.insert(written.end(), bytes.begin(), bytes.end());
  }
  int DeviceWaiting() override { return static_cast<int>(waiting.size()); }
  Bytes DeviceTake(size_t maxCount) override {
    const size_t n = (maxCount == 0 || maxCount > waiting.size()) ? waiting.size() : maxCount;
    Bytes taken(waiting.begin(), waiting.begin() + static_cast<ptrdiff_t>(n));
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<ptrdiff_t>(n));
    return taken;
  }
};

// Runs `action` and returns the number of the run-time error it raised (0: none).
int ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const rt::RuntimeError& e) {
    return e.number();
  }
  return 0;
}

TEST(CommPortBase, StartsClosedWithTheControlsDefaults) {
  ScriptedPort port;
  EXPECT_FALSE(port.PortOpen());
  EXPECT_EQ(port.CommPortNumber(), 1);
  EXPECT_EQ(port.LineSettings(), (Settings{9600, Parity::kNone, 8, StopBits::kOne}));
  EXPECT_EQ(port.InputLen(), 0);
  EXPECT_EQ(port.RThreshold(), 0);
  EXPECT_EQ(port.CommEvent(), kEvNone);
}

struct PropertyCase {
  const char* name;
  bool open;
  std::function<void(CommPort&)> set;
  int error;  // 0: accepted
};

class PropertyRules : public ::testing::TestWithParam<PropertyCase> {};

// A rejected value leaves every property as it was.
TEST_P(PropertyRules, AcceptOrRejectWithTheControlsNumber) {
  const PropertyCase& c = GetParam();
  ScriptedPort port;
  port.SetCommPort(7);
  port.SetInputLen(3);
  port.SetRThreshold(2);
  if (c.open) port.SetPortOpen(true);

  EXPECT_EQ(ErrorOf([&] { c.set(port); }), c.error);
  if (c.error != 0) {
    EXPECT_EQ(port.CommPortNumber(), 7);
    EXPECT_EQ(port.InputLen(), 3);
    EXPECT_EQ(port.RThreshold(), 2);
    EXPECT_EQ(port.InputMode(), kInputModeText);
    EXPECT_EQ(port.LineSettings(), Settings{});
    EXPECT_EQ(port.PortOpen(), c.open);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyRules,
    ::testing::Values(
        PropertyCase{"Port1", false, [](CommPort& p) { p.SetCommPort(1); }, 0},
        PropertyCase{"Port255", false, [](CommPort& p) { p.SetCommPort(255); }, 0},
        PropertyCase{"Port0", false, [](CommPort& p) { p.SetCommPort(0); }, 8002},
        PropertyCase{"PortMinus1", false, [](CommPort& p) { p.SetCommPort(-1); }, 8002},
        PropertyCase{"Port256", false, [](CommPort& p) { p.SetCommPort(256); }, 8002},
        PropertyCase{"Port32767", false, [](CommPort& p) { p.SetCommPort(32767); }, 8002},
        PropertyCase{"PortMin", false, [](CommPort& p) { p.SetCommPort(-32768); }, 8002},
        PropertyCase{"PortWhileOpen", true, [](CommPort& p) { p.SetCommPort(3); }, 8000},
        PropertyCase{"BadPortWhileOpen", true, [](CommPort& p) { p.SetCommPort(0); }, 8000},
        PropertyCase{"BadSettings", false, [](CommPort& p) { p.SetSettings("9600,N,8"); }, 380},
        PropertyCase{"BadSettingsOpen", true, [](CommPort& p) { p.SetSettings("abc"); }, 380},
        PropertyCase{"InputLenNegative", false, [](CommPort& p) { p.SetInputLen(-1); }, 380},
        PropertyCase{"InputLenWhileOpen", true, [](CommPort& p) { p.SetInputLen(8); }, 0},
        PropertyCase{"InputModeBinary", false, [](CommPort& p) { p.SetInputMode(1); }, 0},
        PropertyCase{"InputMode2", false, [](CommPort& p) { p.SetInputMode(2); }, 380},
        PropertyCase{"InputModeNegative", true, [](CommPort& p) { p.SetInputMode(-1); }, 380},
        PropertyCase{"ThresholdNegative", false, [](CommPort& p) { p.SetRThreshold(-8); }, 380},
        PropertyCase{"ThresholdWhileOpen", true, [](CommPort& p) { p.SetRThreshold(8); }, 0},
        PropertyCase{"OpenTwice", true, [](CommPort& p) { p.SetPortOpen(true); }, 8005},
        PropertyCase{"CloseClosed", false, [](CommPort& p) { p.SetPortOpen(false); }, 0},
        PropertyCase{"OutputClosed", false, [](CommPort& p) { p.Output({1}); }, 8018},
        PropertyCase{"EmptyOutputClosed", false, [](CommPort& p) { p.Output({}); }, 8018},
        PropertyCase{"InputClosed", false, [](CommPort& p) { p.Input(); }, 8018},
        PropertyCase{"CountClosed", false, [](CommPort& p) { p.InBufferCount(); }, 8018}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommPortBase, OpensTheChosenNumberWithTheChosenSettings) {
  ScriptedPort port;
  port.SetCommPort(5);
  port.SetSettings("19200,E,7,2");
  port.SetPortOpen(true);
  EXPECT_TRUE(port.PortOpen());
  ASSERT_EQ(port.calls, (std::vector<std::string>{"open 5"}));
  EXPECT_EQ(port.applied.back(), (Settings{19200, Parity::kEven, 7, StopBits::kTwo}));
}

TEST(CommPortBase, FailedOpenLeavesThePortClosedAndRaisesTheDevicesError) {
  for (const rt::ErrorKind& kind : {kErrPortInvalid, kErrDeviceBusy, kErrSetCommStateFailed}) {
    ScriptedPort port;
    port.open_failure = kind;
    EXPECT_EQ(ErrorOf([&] { port.SetPortOpen(true); }), kind.number);
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(ErrorOf([&] { port.InBufferCount(); }), 8018);
    port.open_failure.reset();
    port.SetPortOpen(true);
    EXPECT_TRUE(port.PortOpen());
  }
}

TEST(CommPortBase, ClosingAClosedPortTouchesNoDevice) {
  ScriptedPort port;
  port.SetPortOpen(false);
  port.SetPortOpen(true);
  port.SetPortOpen(false);
  port.SetPortOpen(false);
  EXPECT_EQ(port.calls, (std::vector<std::string>{"open 1", "close"}));
}

TEST(CommPortBase, SettingsWhileOpenReachTheDeviceAndStayOnlyIfItTakesThem) {
  ScriptedPort port;
  port.SetPortOpen(true);
  port.SetSettings("4800,N,8,1");
  EXPECT_EQ(port.applied.back().baudRate, 4800u);
  EXPECT_EQ(port.LineSettings().baudRate, 4800u);

  port.apply_failure = kErrSetCommStateFailed;
  EXPECT_EQ(ErrorOf([&] { port.SetSettings("256000,N,8,1"); }), 8015);
  EXPECT_EQ(port.LineSettings().baudRate, 4800u);
  EXPECT_TRUE(port.PortOpen());
}

TEST(CommPortBase, SettingsWhileClosedWaitForTheOpen) {
  ScriptedPort port;
  port.SetSettings("1200,N,8,1");
  EXPECT_TRUE(port.calls.empty());
  port.SetPortOpen(true);
  EXPECT_EQ(port.applied.back().baudRate, 1200u);
}

TEST(CommPortBase, InputTakesAllOrAtMostInputLen) {
  ScriptedPort port;
  port.SetPortOpen(true);
  port.waiting = {1, 2, 3, 4, 5};
  port.SetInputLen(2);
  EXPECT_EQ(port.Input(), (Bytes{1, 2}));
  EXPECT_EQ(port.InBufferCount(), 3);
  port.SetInputLen(10);
  EXPECT_EQ(port.Input(), (Bytes{3, 4, 5}));
  EXPECT_EQ(port.Input(), Bytes{});
  port.waiting = {6, 7};
  port.SetInputLen(0);
  EXPECT_EQ(port.Input(), (Bytes{6, 7}));
}

TEST(CommPortBase, OutputPassesTheBytesOnAndSkipsAnEmptyOne) {
  ScriptedPort port;
  port.SetPortOpen(true);
  port.Output({0xAA, 0xFF, 0x40, 0x15});
  port.Output({});
  port.Output({0x0A});
  EXPECT_EQ(port.written, (Bytes{0xAA, 0xFF, 0x40, 0x15, 0x0A}));
}

// Records each notification with what the handler saw.
struct Observed {
  int16_t event;
  int waiting;
};

class ReceiveNotification : public ::testing::Test {
 protected:
  void SetUp() override {
    port.SetPortOpen(true);
    port.SetOnComm([this] {
      seen.push_back({port.CommEvent(), port.InBufferCount()});
      if (during) during();
    });
  }
  ScriptedPort port;
  std::vector<Observed> seen;
  std::function<void()> during;
};

TEST_F(ReceiveNotification, NeverWithThresholdZero) {
  port.Arrive(Bytes(100, 0x55));
  EXPECT_TRUE(seen.empty());
}

TEST_F(ReceiveNotification, OnceTheThresholdIsReachedWithTheReceiveCode) {
  port.SetRThreshold(8);
  port.Arrive(Bytes(7, 1));
  EXPECT_TRUE(seen.empty());
  port.Arrive({2});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].event, kEvReceive);
  EXPECT_EQ(seen[0].waiting, 8);
  EXPECT_EQ(port.CommEvent(), kEvNone);
}

TEST_F(ReceiveNotification, AgainForNewBytesWhileAtOrAboveTheThreshold) {
  port.SetRThreshold(3);
  port.Arrive({1, 2, 3, 4});
  port.Arrive({5});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].waiting, 5);
}

TEST_F(ReceiveNotification, NotAfterTheHandlerTookTheBytes) {
  port.SetRThreshold(8);
  during = [this] { port.Input(); };
  port.Arrive(Bytes(8, 1));
  port.Arrive(Bytes(7, 1));
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(port.InBufferCount(), 7);
}

TEST_F(ReceiveNotification, NotOnAClosedPort) {
  port.SetRThreshold(1);
  port.SetPortOpen(false);
  port.Arrive({1});
  EXPECT_TRUE(seen.empty());
}

// A handler that dispatches messages (a command run from the page's event handler) gets
// the next arrival delivered inside it, and still reads the receive code afterwards.
TEST_F(ReceiveNotification, AnArrivalDuringTheHandlerIsDeliveredInsideIt) {
  port.SetRThreshold(2);
  int depth = 0;
  int deepest = 0;
  std::vector<int16_t> afterNested;
  during = [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    if (seen.size() == 1) {
      port.Arrive({9});
      afterNested.push_back(port.CommEvent());
    }
    --depth;
  };
  port.Arrive({1, 2});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(deepest, 2);
  EXPECT_EQ(seen[1].event, kEvReceive);
  EXPECT_EQ(seen[1].waiting, 3);
  EXPECT_EQ(afterNested, std::vector<int16_t>{kEvReceive});
  EXPECT_EQ(port.CommEvent(), kEvNone);
}

// A flood where every handler sees another arrival nests eight deep, no deeper; the
// arrivals past that depth are delivered as the handlers return, and none is lost.
TEST_F(ReceiveNotification, NestingStopsAtEightHandlers) {
  port.SetRThreshold(1);
  int depth = 0;
  int deepest = 0;
  int arrivals = 1;
  during = [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    if (arrivals < 20) {
      ++arrivals;
      port.Arrive({static_cast<uint8_t>(arrivals)});
    }
    --depth;
  };
  port.Arrive({1});
  EXPECT_EQ(deepest, 8);
  EXPECT_EQ(arrivals, 20);
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_EQ(port.CommEvent(), kEvNone);
}

TEST_F(ReceiveNotification, AHandlerThatClosesThePortEndsTheDelivery) {
  port.SetRThreshold(2);
  during = [&] {
    port.SetPortOpen(false);
    port.Arrive({9});  // not delivered: the port is closed
  };
  port.Arrive({1, 2});
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_FALSE(port.PortOpen());
}

TEST_F(ReceiveNotification, AFailingHandlerStopsThereAndTheNextStillComes) {
  port.SetRThreshold(1);
  during = [] { throw rt::RuntimeError(9, "Subscript out of range"); };
  EXPECT_NO_THROW(port.Arrive({1}));
  EXPECT_EQ(port.CommEvent(), kEvNone);
  EXPECT_NO_THROW(port.Arrive({2}));
  EXPECT_EQ(seen.size(), 2u);
}

TEST(CommPortBase, DestroyingAnOpenPortClosesTheDevice) {
  int closes = 0;
  {
    ScriptedPort port;
    port.on_close = [&] { ++closes; };
    port.SetPortOpen(true);
  }
  {
    ScriptedPort port;
    port.on_close = [&] { ++closes; };
  }
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace serial
