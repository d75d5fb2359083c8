#include "safety/safety_options.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using safety::Outcome;

const safety::InterfaceId kDispatch = safety::ParseGuid("{00020400-0000-0000-C000-000000000046}");
const safety::InterfaceId kStorage = safety::ParseGuid("{0000010A-0000-0000-C000-000000000046}");
const safety::InterfaceId kStream = safety::ParseGuid("{00000109-0000-0000-C000-000000000046}");
const safety::InterfaceId kBag = safety::ParseGuid("{37D84F60-42CB-11CE-8135-00AA004BB851}");
const safety::InterfaceId kStreamInit = safety::ParseGuid("{7FD52380-4E07-101B-AE2D-08002B2EC713}");

constexpr uint32_t kUnwritten = 0xDEADBEEF;

TEST(SafetyGuid, ParsesTheMemoryLayout) {
  const auto id = safety::ParseGuid("{00020400-0000-0000-C000-000000000046}");
  const safety::InterfaceId expected{0x00, 0x04, 0x02, 0x00, 0, 0, 0, 0,
                                     0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  EXPECT_EQ(id, expected);
}

struct GetCase {
  const char* name;
  const safety::InterfaceId* riid;
  Outcome outcome;
  uint32_t enabled;  // kUnwritten: not written
};

TEST(SafetyGet, AnswersFromTheTableOnceTheThreadIsMarked) {
  safety::MarkThreadSafe();
  const GetCase cases[] = {
      {"IDispatch", &kDispatch, Outcome::kOk, 1},
      {"IPersistPropertyBag", &kBag, Outcome::kOk, 2},
      {"IPersistStream", &kStream, Outcome::kOk, 2},
      {"IPersistStorage", &kStorage, Outcome::kOk, 2},
      {"IPersistStreamInit", &kStreamInit, Outcome::kNoInterface, kUnwritten},
      {"null riid", nullptr, Outcome::kOk, kUnwritten},
  };
  for (const auto& c : cases) {
    uint32_t supported = kUnwritten, enabled = kUnwritten;
    EXPECT_EQ(safety::GetOptions(c.riid, &supported, &enabled), c.outcome) << c.name;
    EXPECT_EQ(supported, 3u) << c.name;
    EXPECT_EQ(enabled, c.enabled) << c.name;
  }
}

struct SetCase {
  const char* name;
  const safety::InterfaceId* riid;
  uint32_t mask, enabled;
  Outcome outcome;
};

TEST(SafetySet, GrantsOnlyTheInterfacesOwnOption) {
  safety::MarkThreadSafe();
  const SetCase cases[] = {
      {"dispatch 1/1", &kDispatch, 1, 1, Outcome::kOk},
      {"dispatch 3/3 asks both", &kDispatch, 3, 3, Outcome::kFail},
      {"dispatch 1/0 switches off", &kDispatch, 1, 0, Outcome::kFail},
      {"dispatch 2/2 other kind", &kDispatch, 2, 2, Outcome::kFail},
      {"dispatch 3/1 masked", &kDispatch, 3, 1, Outcome::kOk},
      {"storage 2/3 masked", &kStorage, 2, 3, Outcome::kOk},
      {"stream 2/2", &kStream, 2, 2, Outcome::kOk},
      {"bag 2/2", &kBag, 2, 2, Outcome::kOk},
      {"bag 1/1 other kind", &kBag, 1, 1, Outcome::kFail},
      {"bag 0/0", &kBag, 0, 0, Outcome::kFail},
      {"stream init", &kStreamInit, 1, 1, Outcome::kNoInterface},
      {"null riid", nullptr, 3, 3, Outcome::kOk},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(safety::SetOptions(c.riid, c.mask, c.enabled), c.outcome) << c.name;
  }
}

TEST(SafetyFlags, AreKeptPerThreadAndStartFalse) {
  safety::MarkThreadSafe();
  bool scripting = true, initializing = true;
  uint32_t enabled = kUnwritten, supported = 0;
  Outcome setOutcome = Outcome::kOk;
  std::thread([&] {
    scripting = safety::SafeForScripting();
    initializing = safety::SafeForInitializing();
    safety::GetOptions(&kDispatch, &supported, &enabled);
    setOutcome = safety::SetOptions(&kBag, 2, 2);
  }).join();
  EXPECT_FALSE(scripting);
  EXPECT_FALSE(initializing);
  EXPECT_EQ(supported, 3u);
  EXPECT_EQ(enabled, 0u) << "a thread whose flags are false enables nothing";
  EXPECT_EQ(setOutcome, Outcome::kFail);
  EXPECT_TRUE(safety::SafeForScripting());
}

}  // namespace
