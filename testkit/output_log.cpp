/*
 * Drains a child's output pipe into a file of bounded size. A thread in pump() waits for bytes,
 * take_locked() reads them, and store_locked() sends them to the head on disk or to the tail in
 * memory, which write_tail_locked() puts behind the head from time to time. Callers that want the
 * log current run the same steps through sync(), so the pipe, the counters and the tail are shared
 * under mu_. finish() stops the thread first and then drains the pipe itself.
 */
#include "testkit/output_log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace uisvr::testkit::detail {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t CHUNK = 64 * 1024;
constexpr int PIPE_BYTES = 1024 * 1024;  // fewer wake-ups under a flood; the default when refused
constexpr size_t TAKE_BUDGET = 2 * PIPE_BYTES;  // more than the pipe holds: sync() gets all of it
constexpr std::chrono::milliseconds TAIL_EVERY{250};
constexpr std::chrono::milliseconds FINISH_FOR{100};

bool pwrite_all(int fd, const char *data, size_t len, off_t at) {
  while (len > 0) {
    const ssize_t n = pwrite(fd, data, len, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    len -= static_cast<size_t>(n);
    at += n;
  }
  return true;
}

// At most `max` bytes of the file at `path` from `at` on.
std::string read_part(const std::string &path, off_t at, size_t max) {
  sim::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  std::string out;
  if (!fd) return out;
  char buf[CHUNK];
  while (out.size() < max) {
    const ssize_t n = pread(fd.get(), buf, std::min(sizeof buf, max - out.size()), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return out;
}

// The last `lines` lines of `text` (its final newline belongs to the last).
std::string last_lines(const std::string &text, size_t lines) {
  // For "a\nb\nc\n" and two lines, the search starts before the final newline, finds the ones at 3
  // and then 1, and returns "b\nc\n". Text with fewer lines comes back whole.
  size_t start = text.size();
  if (start > 0 && text[start - 1] == '\n') --start;
  for (size_t n = 0; n < lines; ++n) {
    const size_t nl = start == 0 ? std::string::npos : text.rfind('\n', start - 1);
    if (nl == std::string::npos) return text;
    start = nl;
  }
  return text.substr(start + 1);
}

}  // namespace

OutputLog::OutputLog(std::string path, size_t limit)
    : path_(std::move(path)), head_limit_(limit / 2), tail_limit_(limit - limit / 2) {
  file_fd_.reset(open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file_fd_) throw sim::errno_error("open " + path_);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) < 0) throw sim::errno_error("pipe");
  read_fd_.reset(fds[0]);
  write_fd_.reset(fds[1]);
  // take_locked() reads until the pipe is empty while holding mu_, so a blocking read would stall
  // every other caller. The flag is set on the read end alone; a child's writes still block when
  // the pipe is full.
  fcntl(read_fd_.get(), F_SETFL, O_NONBLOCK);
  fcntl(read_fd_.get(), F_SETPIPE_SZ, PIPE_BYTES);
  wake_fd_ = sim::make_wake_fd();
  thread_ = std::thread([this] { pump(); });
}

OutputLog::~OutputLog() { finish(); }

// Waits for output, stores it, and writes the tail while it grows and once
// the output pauses. It holds no lock while it waits.
void OutputLog::pump() {
  pollfd fds[2] = {{read_fd_.get(), POLLIN, 0}, {wake_fd_.get(), POLLIN, 0}};
  for (;;) {
    // Without unwritten tail bytes the poll may sleep for good; with them it wakes when the next
    // tail write is due, even if no more output comes.
    int timeout = -1;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (tail_dirty_) {
        const auto left = TAIL_EVERY - (Clock::now() - tail_written_at_);
        timeout = static_cast<int>(std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
      }
    }
    const int r = poll(fds, 2, timeout);
    if (r < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;  // finish() takes the rest
    std::lock_guard<std::mutex> lock(mu_);
    // poll() skips a negative descriptor, so a pipe that has ended or failed does not keep waking
    // the loop.
    if (fds[0].revents != 0 && !take_locked(TAKE_BUDGET)) fds[0].fd = -1;
    if (tail_dirty_ && Clock::now() - tail_written_at_ >= TAIL_EVERY) write_tail_locked();
  }
}

bool OutputLog::take_locked(size_t budget) {
  char buf[CHUNK];
  while (budget > 0) {
    const ssize_t n = read(read_fd_.get(), buf, std::min(sizeof buf, budget));
    if (n > 0) {
      store_locked(buf, static_cast<size_t>(n));
      budget -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // An empty pipe (EAGAIN) is a success; end of file and other errors give false.
    return n < 0 && errno == EAGAIN;
  }
  return true;
}

void OutputLog::store_locked(const char *data, size_t len) {
  written_ += len;
  if (head_ < head_limit_) {
    const size_t n = std::min(len, head_limit_ - head_);
    pwrite_all(file_fd_.get(), data, n, static_cast<off_t>(head_));
    head_ += n;
    data += n;
    len -= n;
    // data has already moved past the stored bytes, so data[-1] is the last one in the head.
    if (n > 0) head_ends_line_ = data[-1] == '\n';
  }
  if (len == 0) return;
  tail_.append(data, len);
  // Trimming waits until the tail doubles, so bytes are not shifted on every read: with a
  // tail_limit_ of 100, a tail of 201 bytes is cut back to its latest 100.
  if (tail_.size() > 2 * tail_limit_) tail_.erase(0, tail_.size() - tail_limit_);
  tail_dirty_ = true;
}

// The file after the start: the cut line when bytes were left out, then the
// latest tail_limit_ bytes.
void OutputLog::write_tail_locked() {
  const size_t shown = std::min(tail_.size(), tail_limit_);
  // With a limit of 10 and 25 bytes written, the head holds 5, the tail shows 5 and the cut is 15.
  const uint64_t cut = written_ - head_ - shown;
  std::string out;
  if (cut > 0) {
    if (!head_ends_line_) out += '\n';
    out += "[uisvr testkit: " + std::to_string(cut) + " bytes of output cut here; the log keeps the first " +
           std::to_string(head_limit_) + " and the last " + std::to_string(tail_limit_) + "]\n";
  }
  out.append(tail_, tail_.size() - shown, shown);
  const off_t at = static_cast<off_t>(head_);
  if (pwrite_all(file_fd_.get(), out.data(), out.size(), at)) {
    int ignored = ftruncate(file_fd_.get(), at + static_cast<off_t>(out.size()));
    (void)ignored;
  }
  tail_dirty_ = false;
  tail_written_at_ = Clock::now();
}

void OutputLog::sync() {
  std::lock_guard<std::mutex> lock(mu_);
  // After finish() the read end is gone, and the file is already complete.
  if (read_fd_) take_locked(TAKE_BUDGET);
  if (tail_dirty_) write_tail_locked();
}

void OutputLog::finish() {
  // A second call, such as the destructor's after an explicit finish(), does nothing.
  if (!thread_.joinable()) return;
  sim::wake(wake_fd_.get());
  // Joined before mu_ is taken: the thread may need the lock to end its round, and holding it here
  // would deadlock.
  thread_.join();
  std::lock_guard<std::mutex> lock(mu_);
  write_fd_.reset();  // the pipe ends once the children's copies are gone too
  const auto deadline = Clock::now() + FINISH_FOR;
  while (Clock::now() < deadline) {
    pollfd p{read_fd_.get(), POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) break;
    if (!take_locked(TAKE_BUDGET)) break;
  }
  read_fd_.reset();
  if (tail_dirty_) write_tail_locked();
}

std::string OutputLog::text() {
  sync();
  return read_part(path_, 0, SIZE_MAX);
}

std::string OutputLog::end(size_t lines, size_t max_bytes) {
  sync();
  struct stat st {};
  if (stat(path_.c_str(), &st) != 0) return {};
  const size_t size = static_cast<size_t>(st.st_size);
  // A 1000-byte file with max_bytes 300 is read from 700, so the first line returned may be a
  // partial one.
  const size_t from = size > max_bytes ? size - max_bytes : 0;
  return last_lines(read_part(path_, static_cast<off_t>(from), max_bytes), lines);
}

uint64_t OutputLog::written() {
  // sync() releases mu_ before it is taken again below; std::mutex cannot be locked twice by one
  // thread.
  sync();
  std::lock_guard<std::mutex> lock(mu_);
  return written_;
}

uint64_t OutputLog::cut() {
  sync();
  std::lock_guard<std::mutex> lock(mu_);
  return written_ - head_ - std::min(tail_.size(), tail_limit_);
}

}  // namespace uisvr::testkit::detail
