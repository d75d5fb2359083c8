#include "testbed/com_port.h"

#include <gtest/gtest.h>

#include "testbed/paths.h"

namespace testbed {
namespace {

class ComPorts : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(prefix.path() / "dosdevices"); }
  fs::path Link(int n) const { return ComPortLink(prefix.path(), n); }
  std::string Target(int n) const { return fs::read_symlink(Link(n)).string(); }

  TempDir prefix{"prefix"};
};

TEST_F(ComPorts, MapFreeClaimsTheFirstUnusedNumberAndGivesItBack) {
  fs::create_symlink("/dev/ttyS0", Link(20));
  {
    ComPortMapping a = ComPortMapping::MapFree(prefix.path(), "/dev/pts/7");
    ComPortMapping b = ComPortMapping::MapFree(prefix.path(), "/dev/pts/8");
    EXPECT_EQ(a.number(), 21);
    EXPECT_EQ(b.number(), 22);
    EXPECT_EQ(Target(21), "/dev/pts/7");
    EXPECT_EQ(Target(22), "/dev/pts/8");
  }
  EXPECT_FALSE(fs::is_symlink(Link(21)));
  EXPECT_FALSE(fs::is_symlink(Link(22)));
  EXPECT_EQ(Target(20), "/dev/ttyS0") << "a mapping that was not ours stays";
}

TEST_F(ComPorts, AFixedMappingReplacesAndThenRestoresWhatWasThere) {
  fs::create_symlink("/dev/ttyS0", Link(1));
  {
    ComPortMapping m(prefix.path(), 1, "/dev/pts/3");
    EXPECT_EQ(Target(1), "/dev/pts/3");
  }
  EXPECT_EQ(Target(1), "/dev/ttyS0");
  {
    ComPortMapping m(prefix.path(), 5, "/dev/pts/4");
    ComPortMapping moved(std::move(m));
    EXPECT_EQ(moved.number(), 5);
  }
  EXPECT_FALSE(fs::is_symlink(Link(5)));
}

TEST_F(ComPorts, UnmappedComPortSkipsMappedNumbers) {
  fs::create_symlink("/dev/null", Link(200));
  fs::create_symlink("/dangling", Link(201));
  EXPECT_EQ(UnmappedComPort(prefix.path()), 202);
}

TEST_F(ComPorts, RefusesNumbersOutsideOneTo255) {
  for (int n : {0, -1, 256}) {
    EXPECT_THROW(ComPortMapping(prefix.path(), n, "/dev/pts/1"), std::runtime_error) << n;
  }
  for (int n = 250; n <= 255; ++n) fs::create_symlink("/dev/null", Link(n));
  EXPECT_THROW(ComPortMapping::MapFree(prefix.path(), "/dev/pts/1", 250), std::runtime_error);
}

}  // namespace
}  // namespace testbed
