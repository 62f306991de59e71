// The server's terminate handler and the C++ library's throwing checks that
// stand in for the library's (server/terminate.cpp): each prints, in one
// line on standard error, which check failed, what it would have thrown and
// the library's message, and ends the process with SIGABRT, as an uncaught
// exception does. Every check of the library's bits/functexcept.h is run.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ostream>
#include <string>

namespace {

struct probe_result {
  int status;
  std::string err;
};

// Runs terminate_probe NAME, no core file, and collects its standard error
// (bounded wait: a probe that hangs fails the test instead of stalling it).
probe_result run_probe(const char *name) {
  int err[2];
  if (pipe(err) != 0) return {-1, "pipe failed"};
  pid_t pid = fork();
  if (pid == 0) {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    dup2(err[1], STDERR_FILENO);
    close(err[0]);
    close(err[1]);
    execl(TERMINATE_PROBE, TERMINATE_PROBE, name, static_cast<char *>(nullptr));
    _exit(127);
  }
  close(err[1]);
  probe_result r{-1, ""};
  for (;;) {
    pollfd p{err[0], POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) break;
    char buf[512];
    ssize_t n = read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    r.err.append(buf, size_t(n));
  }
  close(err[0]);
  if (pid > 0) {
    kill(pid, SIGKILL);  // no effect once it has ended
    waitpid(pid, &r.status, 0);
  }
  return r;
}

struct check_case {
  const char *probe;
  const char *line;  // what the check prints
};
void PrintTo(const check_case &c, std::ostream *os) { *os << c.probe; }

const check_case CASES[] = {
    {"terminate", "uisvr: terminate called\n"},
    {"bad_exception", "uisvr: terminate called: std::__throw_bad_exception would throw std::bad_exception\n"},
    {"bad_alloc", "uisvr: terminate called: std::__throw_bad_alloc would throw std::bad_alloc\n"},
    {"bad_array_new_length",
     "uisvr: terminate called: std::__throw_bad_array_new_length would throw std::bad_array_new_length\n"},
    {"bad_cast", "uisvr: terminate called: std::__throw_bad_cast would throw std::bad_cast\n"},
    {"bad_typeid", "uisvr: terminate called: std::__throw_bad_typeid would throw std::bad_typeid\n"},
    {"logic_error", "uisvr: terminate called: std::__throw_logic_error would throw std::logic_error: probe logic\n"},
    {"domain_error",
     "uisvr: terminate called: std::__throw_domain_error would throw std::domain_error: probe domain\n"},
    {"invalid_argument",
     "uisvr: terminate called: std::__throw_invalid_argument would throw std::invalid_argument: probe argument\n"},
    {"length_error",
     "uisvr: terminate called: std::__throw_length_error would throw std::length_error: vector::reserve\n"},
    {"out_of_range", "uisvr: terminate called: std::__throw_out_of_range would throw std::out_of_range: probe range\n"},
    {"out_of_range_fmt",
     "uisvr: terminate called: std::__throw_out_of_range_fmt would throw std::out_of_range: "
     "vector::_M_range_check: __n (which is 7) >= this->size() (which is 3)\n"},
    {"runtime_error",
     "uisvr: terminate called: std::__throw_runtime_error would throw std::runtime_error: probe runtime\n"},
    {"range_error",
     "uisvr: terminate called: std::__throw_range_error would throw std::range_error: probe range error\n"},
    {"overflow_error",
     "uisvr: terminate called: std::__throw_overflow_error would throw std::overflow_error: probe overflow\n"},
    {"underflow_error",
     "uisvr: terminate called: std::__throw_underflow_error would throw std::underflow_error: probe underflow\n"},
    {"ios_failure",
     "uisvr: terminate called: std::__throw_ios_failure would throw std::ios_base::failure: basic_ios::clear\n"},
    {"ios_failure_errno",
     "uisvr: terminate called: std::__throw_ios_failure would throw std::ios_base::failure: "
     "basic_filebuf::underflow, error 5\n"},
    {"system_error", "uisvr: terminate called: std::__throw_system_error would throw std::system_error: error 22\n"},
    {"future_error",
     "uisvr: terminate called: std::__throw_future_error would throw std::future_error: future_errc 4\n"},
    {"bad_function_call",
     "uisvr: terminate called: std::__throw_bad_function_call would throw std::bad_function_call\n"},
};

class TerminateTest : public ::testing::TestWithParam<check_case> {};

TEST_P(TerminateTest, PrintsWhatFailedAndAborts) {
  const check_case &c = GetParam();
  probe_result r = run_probe(c.probe);
  ASSERT_TRUE(WIFSIGNALED(r.status)) << c.probe << " status " << r.status << ", stderr: " << r.err;
  EXPECT_EQ(WTERMSIG(r.status), SIGABRT) << c.probe;
  // Its line first (an emulator may add its own note of the signal after it).
  EXPECT_EQ(r.err.substr(0, strlen(c.line)), c.line) << c.probe;
}

INSTANTIATE_TEST_SUITE_P(Checks, TerminateTest, ::testing::ValuesIn(CASES),
                         [](const auto &info) { return std::string(info.param.probe); });

}  // namespace
