/*
 * Checks the line __debug_log writes to stderr, with level, module, function and line number
 * before the formatted message, and which levels are let through.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "runtime/runtime.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

TEST(DebugLogTest, OneLineWithLevelModuleFunctionLineAndErrnoText) {
  CaptureStderr();
  errno = ENOENT;
  __debug_log(1, "uisvr_init", "uisvr", 42, "SYS ERROR: %m");
  // This message ends in a newline and the one before does not; both must give exactly one line.
  __debug_log(4, "main", "main", 7, "UI sever initialize failed!\n");
  EXPECT_EQ(GetCapturedStderr(),
            "[1] uisvr:uisvr_init:42: SYS ERROR: No such file or directory\n"
            "[4] main:main:7: UI sever initialize failed!\n");
  EXPECT_EQ(errno, ENOENT);
}

// Needs a process that has not logged yet, or the limit of 2 comes too late.
TEST(DebugLogTest, LevelsAboveTheSettingAreHidden) {
  setenv("UISVR_LOG_LEVEL", "2", 1);  // read at the first call of this process
  CaptureStderr();
  for (int level = 1; level <= 4; ++level) __debug_log(level, "f", "m", level, "level %d", level);
  EXPECT_EQ(GetCapturedStderr(), "[1] m:f:1: level 1\n[2] m:f:2: level 2\n");
}
