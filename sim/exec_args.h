// What a program started by the simulator or the test kit is given, built
// before the fork: after it, only async-signal-safe calls are allowed in a
// threaded program.
#pragma once

#include <string>
#include <vector>

namespace sim {

// This process's environment with each NAME=value of `env` set on top of it.
std::vector<std::string> environment_with(const std::vector<std::string> &env);

// The null-terminated pointer array of `strings`, for execve(); valid while
// `strings` lives unchanged.
std::vector<char *> exec_pointers(std::vector<std::string> &strings);

}  // namespace sim
