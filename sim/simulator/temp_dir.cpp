/*
 * Creates a uniquely named folder and leaves its removal to the caller.
 */
#include "sim/simulator/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace simulator {

std::string make_temp_dir(const std::string &name, const char *what, std::string *error) {
  const char *tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + name + "-XXXXXX";
  // mkdtemp writes the chosen name over the X's in dir itself.
  if (mkdtemp(dir.data()) != nullptr) return dir;
  *error = std::string("cannot make a folder for ") + what + " (" + dir + "): " + strerror(errno);
  return {};
}

}  // namespace simulator
