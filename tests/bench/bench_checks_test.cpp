// The instruction benchmark (bench/instructions_main.cpp) as ./run
// bench-instructions runs it, without valgrind: as built it passes its own
// checks; with any one path or floor replaced by nothing, or by a write of
// the frame buffer as it stands, it must end with status 1 and name it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
  int status = -1;     // the exit status; -1: it did not exit
  std::string output;  // its standard output and error
};

Result run_driver(const std::string &args) {
  Result r;
  std::string command = std::string(BENCH_DRIVER) + " " + args + " 2>&1";
  FILE *p = popen(command.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) r.output.append(buf, n);
  int w = pclose(p);
  if (WIFEXITED(w)) r.status = WEXITSTATUS(w);
  return r;
}

// The rows ./run bench-instructions must print, as the README's table has
// them: the frame's copy, then each path (its floor is floor-NAME).
const char *const kRows[] = {"floor-rows-copy-write",  "refresh-worked-example", "key-press-input-screen",
                             "text-screen-7x26-band", "menu-7-lines",           "volume-box-over-screen",
                             "t-command"};

TEST(BenchChecks, PassesAsBuilt) {
  Result r = run_driver("2");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
}

TEST(BenchChecks, ListsEveryRow) {
  Result r = run_driver("--list");
  ASSERT_EQ(r.status, 0) << r.output;
  std::istringstream lines(r.output);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) names.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ(names, std::vector<std::string>(std::begin(kRows), std::end(kRows)));
}

class BenchFault : public ::testing::TestWithParam<const char *> {};

TEST_P(BenchFault, EndsTheRunNamingIt) {
  std::string row = GetParam();
  std::vector<std::string> targets = {row};
  if (row.rfind("floor-", 0) != 0) targets.push_back("floor-" + row);
  for (const std::string &target : targets) {
    for (const char *fault : {"--no-op", "--stale"}) {
      Result r = run_driver(std::string("2 ") + fault + " " + target);
      EXPECT_EQ(r.status, 1) << fault << " " << target << ": " << r.output;
      EXPECT_EQ(r.output.rfind("bench-instructions: " + target + ": ", 0), 0u) << fault << " " << target << ": "
                                                                            << r.output;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, BenchFault, ::testing::ValuesIn(kRows), [](const auto &info) {
  std::string name = info.param;
  for (char &c : name)
    if (c == '-') c = '_';
  return name;
});

}  // namespace
