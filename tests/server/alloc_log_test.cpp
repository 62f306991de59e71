// Failed allocations in the log: the "FAILED" line as it has always read,
// then what the memory was for and how much; a flood of them logged a few a
// second, with a count of the rest once it ends.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "runtime/control.h"
#include "tests/support/heap_hog.h"
#include "tests/support/server_fixture.h"

namespace {

// The lines of `log` that contain `part`.
std::vector<std::string> lines_with(const std::string &log, const std::string &part) {
  std::vector<std::string> found;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    if (line.find(part) != std::string::npos) found.push_back(line);
    at = end + 1;
  }
  return found;
}

// The first ten failures of a second are logged, two lines each; the rest
// are counted, and the count comes with the next success, or, for those
// after it, with the first failure of a later second.
TEST(AllocLogTest, AFloodIsLoggedTenASecondAndCounted) {
  app_use_manual_clock();
  const std::string failed = "[2] uisvr:frame_start_payload:45: FAILED";
  const std::string reason = "[2] uisvr:frame_start_payload:45: no memory for a frame's payload: 10127 bytes";
  ::testing::internal::CaptureStderr();
  for (int k = 0; k < 25; ++k) log_alloc_failed("uisvr", "frame_start_payload", 45, "a frame's payload", 10127);
  std::string log = ::testing::internal::GetCapturedStderr();
  std::vector<std::string> expected;
  for (int k = 0; k < 10; ++k) {
    expected.push_back(failed);
    expected.push_back(reason);
  }
  EXPECT_EQ(lines_with(log, "uisvr:"), expected);

  ::testing::internal::CaptureStderr();
  log_alloc_done();
  log_alloc_failed("uisvr", "uiconn_write_to_user", 193, "a queued packet", 12);
  log_alloc_done();  // counted once in its second: the next count waits for the second's end
  app_advance(999);
  log_alloc_failed("uisvr", "uiconn_write_to_user", 193, "a queued packet", 12);
  app_advance(1);
  log_alloc_failed("uisvr", "uisvr_new_connection", 136, "a connection's record", 400);
  log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines_with(log, "uisvr:"),
            (std::vector<std::string>{"[2] uisvr:frame_start_payload:45: 15 more allocation failures not logged",
                                      "[2] uisvr:uiconn_write_to_user:193: 2 more allocation failures not logged",
                                      "[2] uisvr:uisvr_new_connection:136: FAILED",
                                      "[2] uisvr:uisvr_new_connection:136: no memory for a connection's record: 400 bytes"}));

  ::testing::internal::CaptureStderr();
  log_alloc_done();  // nothing was left out: nothing to say
  log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "");
}

// The server on a heap that is used up: frames that announce 9999 bytes
// find no memory for their payload. Each is passed over; the first ten say
// so with the line the server has always given and the reason, the rest are
// counted, and the count is said once a frame's payload is had again.
class AllocFloodTest : public uitest::ServerTest {};

TEST_F(AllocFloodTest, PayloadsThatCannotBeHadAreLoggedAndCounted) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator ends the process instead of failing";
#else
  auto client = connect();
  const std::string big = uitest::frame('T', std::string(9999, 'a'));
  const std::string small = uitest::frame('x', "y");
  constexpr int FRAMES = 25;
  bool limited = false;
  ::testing::internal::CaptureStderr();
  {
    uitest::heap_hog hog;
    limited = hog.take_all();
    for (int k = 0; limited && k < FRAMES; ++k) {
      // Nothing here may allocate: the socket and the loop only.
      if (::send(client->fd(), big.data(), big.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(big.size())) break;
      while (app_step(0) > 0) {
      }
    }
  }
  client->send(small);
  settle();
  const std::string log = ::testing::internal::GetCapturedStderr();
  if (!limited) GTEST_SKIP() << "the data limit is not applied here";
  const std::vector<std::string> failed = lines_with(log, "frame_start_payload:45: FAILED");
  EXPECT_EQ(failed.size(), 10u) << log;
  EXPECT_EQ(lines_with(log, "[2] uisvr:frame_start_payload:45: no memory for a frame's payload: 10127 bytes").size(),
            10u)
      << log;
  EXPECT_EQ(lines_with(log, "[2] uisvr:frame_start_payload:45: 15 more allocation failures not logged").size(), 1u)
      << log;
  ASSERT_FALSE(failed.empty());
  EXPECT_EQ(failed[0], "[2] uisvr:frame_start_payload:45: FAILED");
  EXPECT_EQ(connections().size(), 1u) << "the client is still served";
#endif
}

}  // namespace
