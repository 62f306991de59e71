// A test that fails on purpose, run by terminal_test.cpp in a process of its
// own (UISVR_KIT_FLOOD_CASE=1; otherwise it skips): an application floods
// its output through a failing wait. Its only failure must be that wait; the
// figures it prints are checked by the test that runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <uisvr/testkit.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testkit/tests/flood_figures.h"

namespace {

namespace fs = std::filesystem;
using namespace uisvr::testkit::flood;

// Bytes the files under `dir` take on disk.
uint64_t disk_usage(const std::string &dir) {
  uint64_t bytes = 0;
  for (const auto &entry : fs::recursive_directory_iterator(dir)) {
    struct stat st {};
    if (lstat(entry.path().c_str(), &st) == 0) bytes += static_cast<uint64_t>(st.st_blocks) * 512;
  }
  return bytes;
}

// The process's peak resident size in kB (VmHWM), 0 when unknown.
uint64_t peak_rss_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
  return 0;
}

TEST(FloodCase, AFailingWaitWhileTheApplicationFloods) {
  if (getenv("UISVR_KIT_FLOOD_CASE") == nullptr) GTEST_SKIP() << "run by KitTest.AFloodingApplication...";
  uisvr::testkit::TerminalOptions options;
  options.timeout = std::chrono::milliseconds(2000);
  {
    uisvr::testkit::Terminal term(options);
    std::printf("%s%s\n", ROOT_SAYS, term.root().c_str());
    term.start_app("/bin/sh", {"-c", APP_SCRIPT});
    EXPECT_TRUE(term.wait_until([] { return false; })) << INTENDED_FAILURE;
    // The flood is over long before a safety timeout: it is bounded.
    for (int i = 0; i < 30 && !term.wait_for_svcctl("flooded"); ++i) {
    }
    ASSERT_NE(term.svcctl().find("flooded"), std::string::npos);
    const std::string log = term.app_log();
    std::printf("%s%llu\n", ROOT_DISK_SAYS, static_cast<unsigned long long>(disk_usage(term.root())));
    std::printf("%s%zu\n", LOG_SIZE_SAYS, log.size());
    EXPECT_EQ(log.rfind(FIRST_LINE, 0), 0u) << log.substr(0, 200);
    EXPECT_NE(log.find(CUT_LINE), std::string::npos) << "no line on what was cut";
    const std::string last = std::string(LAST_LINE);
    EXPECT_TRUE(log.size() >= last.size() && log.compare(log.size() - last.size(), last.size(), last) == 0)
        << log.substr(log.size() > 200 ? log.size() - 200 : 0);
  }
  std::printf("%s%llu\n", PEAK_RSS_SAYS, static_cast<unsigned long long>(peak_rss_kb()));
}

}  // namespace
