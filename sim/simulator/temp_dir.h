// A folder of the simulator's own (mode 0700) under $TMPDIR, or /tmp.
#pragma once

#include <string>

namespace simulator {

// Makes $TMPDIR/NAME-XXXXXX; its path, or "" with *error.
std::string make_temp_dir(const std::string &name, const char *what, std::string *error);

}  // namespace simulator
