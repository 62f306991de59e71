// The handler that std::terminate runs. The server is built without
// exceptions, so it runs only on a fault of the C++ library itself; the
// library's own handler prints the demangled type of the exception and
// brings the whole demangler (about 40 kB) into a static server, where this
// one says what happened in one line and ends the process the same way.
#include <unistd.h>

#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  static const char message[] = "uisvr: terminate called\n";
  (void)!write(STDERR_FILENO, message, sizeof(message) - 1);
  abort();
}

}  // namespace __gnu_cxx
