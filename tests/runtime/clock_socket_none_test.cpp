// A server built without the clock socket: told to use one, it says so and
// fails to start, as when no controller listens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/clock.h"

TEST(ClockSocketNoneTest, ASetSocketIsRefusedWithALogLine) {
  EXPECT_EQ(clock_socket_start(), 0);  // unset: nothing to do
  setenv("UISVR_CLOCK_SOCKET", "/tmp/clock.sock", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(clock_socket_start(), -1);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("clock socket /tmp/clock.sock: this server is built without it"), std::string::npos) << log;
}
