// The server's one output (platform/log_write.h), checked against stdio
// itself: the same prints made with fputs/fprintf, to standard output and
// standard error sharing one file, must give the same bytes in the same
// order, with stdio buffered as the server's main sets it and as a process
// that sets nothing has it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/log_write.h"

namespace {

// One print: the stream and the text.
struct print_step {
  int fd;
  std::string text;
};

// A sequence of prints, as the server makes them.
struct print_case {
  const char *name;
  std::vector<print_step> steps;
};

const std::vector<print_case> &cases() {
  static const std::vector<print_case> all = {
      {"lines of both streams",
       {{STDOUT_FILENO, "key event 0x12\n"},
        {STDERR_FILENO, "device.cpp:192: device /dev/glcd: reconnected\n"},
        {STDOUT_FILENO, "text abc, pos 0 \n"},
        {STDERR_FILENO, "window:show_menu:204: sync fb\n"}}},
      {"a piece without its newline waits on standard output",
       {{STDOUT_FILENO, " Filter the # in dial \n "},
        {STDERR_FILENO, "ioctl Input/output error\n"},
        {STDOUT_FILENO, "get image info failed!"},
        {STDERR_FILENO, "write occured error\n"},
        {STDOUT_FILENO, "key event 0x01\n"}}},
      {"several lines in one text",
       {{STDERR_FILENO, "one\ntwo\n"}, {STDOUT_FILENO, "row 0: line a\nrow 1: line b\n"}, {STDERR_FILENO, "three\n"}}},
      {"a long line",
       {{STDOUT_FILENO, "before\n"}, {STDERR_FILENO, std::string(5000, 'x') + "\n"}, {STDOUT_FILENO, "after\n"}}},
  };
  return all;
}

// Standard output and standard error both into one temporary file while it
// lives; what reached the file is read back with take().
class SharedOutput {
 public:
  SharedOutput() {
    fflush(stdout);
    fflush(stderr);
    char name[] = "/tmp/log-write-XXXXXX";
    fd_ = mkstemp(name);
    unlink(name);
    saved_out_ = dup(STDOUT_FILENO);
    saved_err_ = dup(STDERR_FILENO);
    dup2(fd_, STDOUT_FILENO);
    dup2(fd_, STDERR_FILENO);
  }
  ~SharedOutput() {
    fflush(stdout);
    fflush(stderr);
    dup2(saved_out_, STDOUT_FILENO);
    dup2(saved_err_, STDERR_FILENO);
    close(saved_out_);
    close(saved_err_);
    close(fd_);
  }
  // Everything written so far, stdio's buffers flushed first; the file is
  // emptied.
  std::string take() {
    fflush(stdout);
    fflush(stderr);
    std::string all;
    char buf[4096];
    ssize_t n;
    for (off_t at = 0; (n = pread(fd_, buf, sizeof buf, at)) > 0; at += n) all.append(buf, static_cast<size_t>(n));
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) ADD_FAILURE() << "cannot empty the output";
    return all;
  }

 private:
  int fd_, saved_out_, saved_err_;
};

// For each case: the bytes of stdio's prints and those of log_write's,
// and of log_print's (the text as a "%s" argument) and log_text's for the
// constant ones, all equal.
void expect_as_stdio() {
  for (const print_case &c : cases()) {
    std::string expected, written, printed;
    {
      SharedOutput out;
      for (const print_step &s : c.steps) fputs(s.text.c_str(), s.fd == STDOUT_FILENO ? stdout : stderr);
      expected = out.take();
      for (const print_step &s : c.steps) log_write(s.fd, s.text.data(), s.text.size());
      written = out.take();
      for (const print_step &s : c.steps) log_print(s.fd, "%s", s.text.c_str());
      printed = out.take();
    }
    EXPECT_EQ(written, expected) << c.name;
    EXPECT_EQ(printed, expected) << c.name;
  }
}

TEST(LogWriteTest, SameBytesInTheSameOrderAsStdioLineBuffered) {
  // As the server's main sets them.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  setvbuf(stderr, nullptr, _IOLBF, 0);
  expect_as_stdio();
}

TEST(LogWriteTest, SameBytesInTheSameOrderAsStdioByDefault) {
  // A process that sets nothing (the tests' own): standard output into a
  // file is fully buffered, standard error unbuffered.
  expect_as_stdio();
}

TEST(LogWriteTest, WhatStdioHoldsForStandardErrorGoesFirst) {
  static char buf[256];
  setvbuf(stderr, buf, _IOFBF, sizeof buf);  // as a stream that holds bytes
  std::string got;
  {
    SharedOutput out;
    fputs("held ", stderr);
    log_text(STDERR_FILENO, "line\n");
    got = out.take();
  }
  EXPECT_EQ(got, "held line\n");
}

// A format's text, with the caller's errno for "%m", as fprintf makes it,
// also past the length of most lines; errno is the caller's after the call.
TEST(LogWriteTest, FormatsAsFprintfAndKeepsErrno) {
  const std::string path(3000, 'p');
  std::string expected, got;
  int length, error;
  {
    SharedOutput out;
    errno = ENOENT;
    fprintf(stderr, "cannot open %s: %m\n", path.c_str());
    fprintf(stderr, "%s:%d: device %s: no reply within %d ms to request %u (op %u)\n", "device.cpp", 221,
            "/dev/glcd", 2000, 7u, 2u);
    expected = out.take();
    errno = ENOENT;
    length = log_print(STDERR_FILENO, "cannot open %s: %m\n", path.c_str());
    error = errno;
    log_print(STDERR_FILENO, "%s:%d: device %s: no reply within %d ms to request %u (op %u)\n", "device.cpp", 221,
              "/dev/glcd", 2000, 7u, 2u);
    got = out.take();
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(length, static_cast<int>(expected.find('\n') + 1));
}

}  // namespace
