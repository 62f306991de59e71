// The handler that std::terminate runs, and the C++ library's checks that
// would throw. The server is built without exceptions, so these run only on
// a fault: the library's own handler prints the demangled type of the
// exception and brings the whole demangler (about 40 kB) into a static
// server, and its throwing checks bring the exception classes, std::string
// and the unwinder's personality routine; here each says what happened in
// one line and ends the process the same way as an uncaught throw does.
#include <unistd.h>

#include <cstdlib>

namespace {

[[noreturn]] void terminated() {
  static const char message[] = "uisvr: terminate called\n";
  (void)!write(STDERR_FILENO, message, sizeof(message) - 1);
  abort();
}

}  // namespace

namespace __gnu_cxx {

void __verbose_terminate_handler() { terminated(); }

}  // namespace __gnu_cxx

// Every check of the library's bits/functexcept.h, so that none of the
// library's own versions is linked (any one would bring them all).
namespace std {

[[noreturn]] void __throw_bad_exception() { terminated(); }
[[noreturn]] void __throw_bad_alloc() { terminated(); }
[[noreturn]] void __throw_bad_array_new_length() { terminated(); }
[[noreturn]] void __throw_bad_cast() { terminated(); }
[[noreturn]] void __throw_bad_typeid() { terminated(); }
[[noreturn]] void __throw_logic_error(const char *) { terminated(); }
[[noreturn]] void __throw_domain_error(const char *) { terminated(); }
[[noreturn]] void __throw_invalid_argument(const char *) { terminated(); }
[[noreturn]] void __throw_length_error(const char *) { terminated(); }
[[noreturn]] void __throw_out_of_range(const char *) { terminated(); }
[[noreturn]] void __throw_out_of_range_fmt(const char *, ...) { terminated(); }
[[noreturn]] void __throw_runtime_error(const char *) { terminated(); }
[[noreturn]] void __throw_range_error(const char *) { terminated(); }
[[noreturn]] void __throw_overflow_error(const char *) { terminated(); }
[[noreturn]] void __throw_underflow_error(const char *) { terminated(); }

}  // namespace std
