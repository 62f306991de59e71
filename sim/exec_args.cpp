/*
 * Prepares the strings and pointers for an exec call. exec_pointers borrows the strings' own
 * storage, so the vector must outlive the array.
 */
#include "sim/exec_args.h"

#include <string_view>

extern char **environ;

namespace sim {

std::vector<std::string> environment_with(const std::vector<std::string> &env) {
  std::vector<std::string> out;
  for (char **e = environ; *e != nullptr; ++e) {
    std::string_view var(*e);
    bool replaced = false;
    // Names are compared together with their '=', so "A=1" replaces "A=0" but leaves "AB=0" alone.
    for (const std::string &add : env)
      if (var.substr(0, var.find('=') + 1) == std::string_view(add).substr(0, add.find('=') + 1))
        replaced = true;
    if (!replaced) out.emplace_back(var);
  }
  out.insert(out.end(), env.begin(), env.end());
  return out;
}

std::vector<char *> exec_pointers(std::vector<std::string> &strings) {
  std::vector<char *> out;
  for (std::string &s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace sim
