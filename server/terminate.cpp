// The handler that std::terminate runs, and the C++ library's checks that
// would throw. The server is built without exceptions, so these run only on
// a fault: the library's own handler prints the demangled type of the
// exception and brings the whole demangler (about 40 kB) into a static
// server, and its throwing checks bring the exception classes, std::string
// and the unwinder's personality routine. Here each check says in one line
// which check failed, what it would have thrown and the library's message,
// and ends the process the same way as an uncaught throw does (abort).
#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// "uisvr: terminate called: std::CHECK would throw std::TYPE: DETAIL" in one
// write (cut to the buffer, still ending in a newline), then abort.
[[noreturn]] void failed(const char *check, const char *type, const char *detail) {
  char line[320];
  int length = snprintf(line, sizeof line, "uisvr: terminate called: std::%s would throw std::%s%s%s\n", check, type,
                        detail != nullptr ? ": " : "", detail != nullptr ? detail : "");
  if (length < 0) length = 0;
  if (size_t(length) >= sizeof line) {
    length = sizeof line - 1;
    line[length - 1] = '\n';
  }
  (void)!write(STDERR_FILENO, line, size_t(length));
  abort();
}

// A check whose argument is a number: an errno value or a future_errc code.
[[noreturn]] void failed_with_code(const char *check, const char *type, const char *text, const char *what,
                                   int code) {
  char detail[200];
  snprintf(detail, sizeof detail, "%s%s%s %d", text != nullptr ? text : "", text != nullptr ? ", " : "", what, code);
  failed(check, type, detail);
}

}  // namespace

namespace __gnu_cxx {

// Nothing in the server throws, so there is no exception to name.
void __verbose_terminate_handler() {
  static const char message[] = "uisvr: terminate called\n";
  (void)!write(STDERR_FILENO, message, sizeof(message) - 1);
  abort();
}

}  // namespace __gnu_cxx

// Every check of the library's bits/functexcept.h (the same in GCC 12 and
// 14), so that none of the library's own versions is linked (any one would
// bring them all).
namespace std {

[[noreturn]] void __throw_bad_exception() { failed("__throw_bad_exception", "bad_exception", nullptr); }
[[noreturn]] void __throw_bad_alloc() { failed("__throw_bad_alloc", "bad_alloc", nullptr); }
[[noreturn]] void __throw_bad_array_new_length() {
  failed("__throw_bad_array_new_length", "bad_array_new_length", nullptr);
}
[[noreturn]] void __throw_bad_cast() { failed("__throw_bad_cast", "bad_cast", nullptr); }
[[noreturn]] void __throw_bad_typeid() { failed("__throw_bad_typeid", "bad_typeid", nullptr); }
[[noreturn]] void __throw_logic_error(const char *what) { failed("__throw_logic_error", "logic_error", what); }
[[noreturn]] void __throw_domain_error(const char *what) { failed("__throw_domain_error", "domain_error", what); }
[[noreturn]] void __throw_invalid_argument(const char *what) {
  failed("__throw_invalid_argument", "invalid_argument", what);
}
[[noreturn]] void __throw_length_error(const char *what) { failed("__throw_length_error", "length_error", what); }
[[noreturn]] void __throw_out_of_range(const char *what) { failed("__throw_out_of_range", "out_of_range", what); }
// The library's formats use %s, %zu and %lu only, which snprintf knows.
[[noreturn]] void __throw_out_of_range_fmt(const char *format, ...) {
  char what[200];
  va_list args;
  va_start(args, format);
  vsnprintf(what, sizeof what, format, args);
  va_end(args);
  failed("__throw_out_of_range_fmt", "out_of_range", what);
}
[[noreturn]] void __throw_runtime_error(const char *what) { failed("__throw_runtime_error", "runtime_error", what); }
[[noreturn]] void __throw_range_error(const char *what) { failed("__throw_range_error", "range_error", what); }
[[noreturn]] void __throw_overflow_error(const char *what) {
  failed("__throw_overflow_error", "overflow_error", what);
}
[[noreturn]] void __throw_underflow_error(const char *what) {
  failed("__throw_underflow_error", "underflow_error", what);
}
[[noreturn]] void __throw_ios_failure(const char *what) { failed("__throw_ios_failure", "ios_base::failure", what); }
[[noreturn]] void __throw_ios_failure(const char *what, int error) {
  failed_with_code("__throw_ios_failure", "ios_base::failure", what, "error", error);
}
[[noreturn]] void __throw_system_error(int error) {
  failed_with_code("__throw_system_error", "system_error", nullptr, "error", error);
}
[[noreturn]] void __throw_future_error(int code) {
  failed_with_code("__throw_future_error", "future_error", nullptr, "future_errc", code);
}
[[noreturn]] void __throw_bad_function_call() { failed("__throw_bad_function_call", "bad_function_call", nullptr); }

}  // namespace std
