#include "serial/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "text/runtime_error.h"

namespace serial {
namespace {

struct GoodCase {
  std::string text;
  Settings expected;
};

class GoodSettings : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodSettings, ReadsEveryField) {
  EXPECT_EQ(ParseSettings(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GoodSettings,
    ::testing::Values(
        GoodCase{"9600,N,8,1", {9600, Parity::kNone, 8, StopBits::kOne}},
        GoodCase{"110,E,7,2", {110, Parity::kEven, 7, StopBits::kTwo}},
        GoodCase{"256000,o,5,1.5", {256000, Parity::kOdd, 5, StopBits::kOneAndHalf}},
        GoodCase{"115200,m,4,1", {115200, Parity::kMark, 4, StopBits::kOne}},
        GoodCase{"19200,S,6,2", {19200, Parity::kSpace, 6, StopBits::kTwo}},
        GoodCase{"57600,n,8,1", {57600, Parity::kNone, 8, StopBits::kOne}},
        GoodCase{"14400,e,8,1", {14400, Parity::kEven, 8, StopBits::kOne}}));

// Every rate of the list is accepted, and the value is the one the text names.
TEST(SettingsRates, EveryRateOfTheList) {
  for (uint32_t rate : {110u, 300u, 600u, 1200u, 2400u, 4800u, 9600u, 14400u, 19200u, 28800u,
                        38400u, 56000u, 57600u, 115200u, 128000u, 256000u}) {
    const std::string text = std::to_string(rate) + ",N,8,1";
    EXPECT_EQ(ParseSettings(text).baudRate, rate) << text;
  }
}

class BadSettings : public ::testing::TestWithParam<std::string> {};

TEST_P(BadSettings, RaiseInvalidPropertyValue) {
  try {
    ParseSettings(GetParam());
    FAIL() << "accepted \"" << GetParam() << "\"";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.number(), 380);
    EXPECT_STREQ(e.description(), "Invalid property value");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BadSettings,
    ::testing::Values(
        "", "   ", ",,,", "abc", "%s%n", "9600", "9600,N,8", "9600,N,8,1,", ",9600,N,8,1",
        "9600,N,8,1,1", "9600,X,8,1", "9600,NN,8,1", "9600,,8,1", "9600,N,9,1", "9600,N,3,1",
        "9600,N,88,1", "9600,N,8,3", "9600,N,8,0", "9600,N,8,1.0", "9600,N,8,1.", "9600,N,8,15",
        "9601,N,8,1", "0,N,8,1", "-9600,N,8,1", "09600,N,8,1", "9600.0,N,8,1",
        "4294976896,N,8,1", " 9600,N,8,1", "9600,N,8,1 ", "9600, N,8,1", "9600,N ,8,1",
        "9600\t,N,8,1", "9600;N;8;1", "9600,N,8,1\n", std::string("9600,N,8,1\0", 11),
        std::string("96\0" "00,N,8,1", 10), std::string(100000, '9'),
        "9600,N,8," + std::string(100000, '1')));

}  // namespace
}  // namespace serial
