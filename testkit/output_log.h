// A program's standard output and error, kept in a log file of bounded size.
//
// The program writes into a pipe; a thread of the test process reads it and
// keeps the first half of the limit on disk as it comes and the last half in
// memory, written after the first at least every quarter second while output
// comes in. When more came than the limit, one line between the two says
// how many bytes were cut there. So a program that floods its output costs
// the test process and the disk the limit, never the flood's size.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "sim/socket_util.h"

namespace uisvr::testkit::detail {

class OutputLog {
 public:
  // Creates (or empties) the file at `path`; keeps at most `limit` bytes of
  // output in it, plus the line on what was cut. Throws std::system_error.
  OutputLog(std::string path, size_t limit);
  ~OutputLog();  // finish()
  OutputLog(const OutputLog &) = delete;
  OutputLog &operator=(const OutputLog &) = delete;

  const std::string &path() const { return path_; }
  // The pipe's write end, to become a child's standard output and error.
  // Close-on-exec: only the child it is given to keeps it.
  int writer() const { return write_fd_.get(); }

  // Takes what is in the pipe now and brings the file up to date.
  void sync();
  // Reads what is left in the pipe (for at most a moment: a writer that
  // escaped the test's end may still be writing), writes the file and ends
  // the thread. The log is read-only afterwards.
  void finish();

  // The file, up to date: what the program wrote, with the cut line when
  // something was cut.
  std::string text();
  // The file's last `lines` lines, from at most its last `max_bytes` bytes:
  // only that much is read.
  std::string end(size_t lines, size_t max_bytes);
  // Bytes the program wrote in all, and how many of them the log left out.
  uint64_t written();
  uint64_t cut();

 private:
  void pump();
  bool take_locked(size_t budget);  // false at the pipe's end or on an error
  void store_locked(const char *data, size_t len);
  void write_tail_locked();

  std::string path_;
  size_t head_limit_;  // bytes kept from the start
  size_t tail_limit_;  // bytes kept from the end
  sim::UniqueFd file_fd_;
  sim::UniqueFd read_fd_, write_fd_;
  sim::UniqueFd wake_fd_;  // tells the thread to finish

  std::mutex mu_;  // every read of the pipe and all below happen under it
  uint64_t written_ = 0;
  size_t head_ = 0;      // bytes of the start on disk
  bool head_ends_line_ = true;  // the start on disk ends with a newline (or is empty)
  std::string tail_;     // the latest bytes after the start, up to twice tail_limit_
  bool tail_dirty_ = false;  // tail_ has bytes the file lacks
  std::chrono::steady_clock::time_point tail_written_at_{};
  std::thread thread_;
};

}  // namespace uisvr::testkit::detail
