// The device root's paths and the Unix socket address made from one.
#include <gtest/gtest.h>
#include <sys/un.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/device.h"
#include "platform/unix_address.h"

namespace {

// The lengths sit on both sides of the limit: sun_path is 108 bytes on Linux, so 107 characters
// leave one for the NUL and pass, while 108 would fill the array and must fail, not be cut short.
TEST(UnixAddressTest, APathFitsWithItsNulOrFailsWithErrno) {
  const size_t room = sizeof(sockaddr_un::sun_path);
  for (size_t length : {size_t{1}, room - 1, room, room + 50}) {
    const std::string path(length, 'p');
    sockaddr_un addr;
    errno = 0;
    const int rc = unix_address(path.c_str(), &addr);
    if (length < room) {
      EXPECT_EQ(rc, 0) << length;
      EXPECT_EQ(addr.sun_family, AF_UNIX);
      EXPECT_EQ(std::string(addr.sun_path), path);
    } else {
      EXPECT_EQ(rc, -1) << length;
      EXPECT_EQ(errno, ENAMETOOLONG);
    }
  }
}

// A null root and an empty one are separate cases because the environment tells them apart; both
// must leave the path as it was given.
struct PathCase {
  const char *root;  // null: UISVR_ROOT unset
  const char *path;
  const char *expected;
};

class DevPathTest : public ::testing::TestWithParam<PathCase> {
 protected:
  // The environment belongs to the whole process, so a root left set here would change the paths
  // of tests that run later.
  void TearDown() override { unsetenv("UISVR_ROOT"); }
};

TEST_P(DevPathTest, ResolvesUnderTheRoot) {
  const PathCase &c = GetParam();
  if (c.root != nullptr) setenv("UISVR_ROOT", c.root, 1);
  else unsetenv("UISVR_ROOT");
  char out[64];
  // The result is the length without the NUL, as snprintf counts it: "/dev/glcd" under "/r" gives
  // "/r/dev/glcd" and 11.
  ASSERT_EQ(dev_path(c.path, out, sizeof(out)), static_cast<int>(strlen(c.expected)));
  EXPECT_STREQ(out, c.expected);
}

// The root goes in front of absolute paths: "dev/glcd" comes back unchanged even with "/r" set. A
// null path is no error but gives an empty string and length 0.
INSTANTIATE_TEST_SUITE_P(Paths, DevPathTest,
                         ::testing::Values(PathCase{nullptr, "/dev/glcd", "/dev/glcd"},
                                           PathCase{"", "/dev/glcd", "/dev/glcd"},
                                           PathCase{"/r", "/dev/glcd", "/r/dev/glcd"},
                                           PathCase{"/r", "dev/glcd", "dev/glcd"},
                                           PathCase{"/r", nullptr, ""}));

// The 19 characters of the root and the 9 of "/dev/glcd" need 29 bytes with the NUL, and out has
// 16.
TEST(DevPathFitTest, APathThatDoesNotFitFailsWithErrno) {
  setenv("UISVR_ROOT", "/a/long/device/root", 1);
  char out[16];
  errno = 0;
  EXPECT_EQ(dev_path("/dev/glcd", out, sizeof(out)), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
  unsetenv("UISVR_ROOT");
}

// The root is taken from the environment as it is at each call, however the
// environment was changed since the last: set again, grown until its array
// moves, another entry removed before it, put with putenv, removed.
TEST(DevPathFitTest, FollowsTheEnvironmentAsItChanges) {
  auto resolved = [] {
    char out[128];
    // A failed call leaves nothing to compare in out, so it is turned into a text that matches no
    // expected path.
    return dev_path("/dev/glcd", out, sizeof(out)) < 0 ? std::string("(failed)") : std::string(out);
  };
  setenv("UISVR_BEFORE_THE_ROOT", "1", 1);
  setenv("UISVR_ROOT", "/one", 1);
  EXPECT_EQ(resolved(), "/one/dev/glcd");
  setenv("UISVR_ROOT", "/two", 1);
  EXPECT_EQ(resolved(), "/two/dev/glcd");
  // Two hundred new names make the C library enlarge its array of entries, so a pointer into the
  // old array would be stale by the next look-up.
  for (int k = 0; k < 200; ++k) setenv(("UISVR_FILLER_" + std::to_string(k)).c_str(), "x", 1);
  EXPECT_EQ(resolved(), "/two/dev/glcd");
  // This entry was set before the root's, so removing it can shift the root to another slot in the
  // array.
  unsetenv("UISVR_BEFORE_THE_ROOT");
  EXPECT_EQ(resolved(), "/two/dev/glcd");
  // putenv puts this very array into the environment instead of a copy, so it must be static to
  // outlive the call.
  static char put[] = "UISVR_ROOT=/three";
  putenv(put);
  EXPECT_EQ(resolved(), "/three/dev/glcd");
  unsetenv("UISVR_ROOT");
  EXPECT_EQ(resolved(), "/dev/glcd");
  setenv("UISVR_ROOT", "/four", 1);
  EXPECT_EQ(resolved(), "/four/dev/glcd");
  for (int k = 0; k < 200; ++k) unsetenv(("UISVR_FILLER_" + std::to_string(k)).c_str());
  EXPECT_EQ(resolved(), "/four/dev/glcd");
  unsetenv("UISVR_ROOT");
}

}  // namespace
