// A fresh folder for the files of the running test, under the suite's output
// folder (UISVR_TEST_OUTPUT) so that what a failing test wrote can be looked at.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pictest {

inline std::string scratch_dir() {
  const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(t->test_suite_name()) + "." + t->name();
  for (char &c : name)
    if (c == '/') c = '_';
  const char *base = getenv("UISVR_TEST_OUTPUT");
  const std::filesystem::path dir = std::filesystem::path(base && *base ? base : "/tmp") /
                                    "picture" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

inline std::vector<uint8_t> read_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pictest
