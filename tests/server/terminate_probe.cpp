// A program that runs one of the C++ library's throwing checks, or the
// terminate handler, with the server's server/terminate.cpp in place of the
// library's: the one named by its argument, with the text or number that
// terminate_test.cpp looks for in the message. Built without exceptions, as
// the server is.
#include <bits/functexcept.h>

#include <cstddef>
#include <cstring>

namespace __gnu_cxx {
void __verbose_terminate_handler();
}

namespace {

struct probe {
  const char *name;
  void (*run)();
};

const probe PROBES[] = {
    {"terminate", [] { __gnu_cxx::__verbose_terminate_handler(); }},
    {"bad_exception", [] { std::__throw_bad_exception(); }},
    {"bad_alloc", [] { std::__throw_bad_alloc(); }},
    {"bad_array_new_length", [] { std::__throw_bad_array_new_length(); }},
    {"bad_cast", [] { std::__throw_bad_cast(); }},
    {"bad_typeid", [] { std::__throw_bad_typeid(); }},
    {"logic_error", [] { std::__throw_logic_error("probe logic"); }},
    {"domain_error", [] { std::__throw_domain_error("probe domain"); }},
    {"invalid_argument", [] { std::__throw_invalid_argument("probe argument"); }},
    {"length_error", [] { std::__throw_length_error("vector::reserve"); }},
    {"out_of_range", [] { std::__throw_out_of_range("probe range"); }},
    {"out_of_range_fmt",
     [] {
       std::__throw_out_of_range_fmt("%s: __n (which is %zu) >= this->size() (which is %zu)",
                                     "vector::_M_range_check", size_t(7), size_t(3));
     }},
    {"runtime_error", [] { std::__throw_runtime_error("probe runtime"); }},
    {"range_error", [] { std::__throw_range_error("probe range error"); }},
    {"overflow_error", [] { std::__throw_overflow_error("probe overflow"); }},
    {"underflow_error", [] { std::__throw_underflow_error("probe underflow"); }},
    {"ios_failure", [] { std::__throw_ios_failure("basic_ios::clear"); }},
    {"ios_failure_errno", [] { std::__throw_ios_failure("basic_filebuf::underflow", 5); }},
    {"system_error", [] { std::__throw_system_error(22); }},
    {"future_error", [] { std::__throw_future_error(4); }},
    {"bad_function_call", [] { std::__throw_bad_function_call(); }},
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  for (const probe &p : PROBES)
    if (strcmp(argv[1], p.name) == 0) p.run();
  return 2;  // no such probe
}
