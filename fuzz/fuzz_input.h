// Reading a fuzz input in pieces: bytes, little-endian numbers, runs of
// bytes, the rest. Every read is bounded by what the input holds; past its
// end a number reads as 0 and a run comes out short, so any input is a valid
// one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <sanitizer/common_interface_defs.h>

namespace fuzz {

class Input {
 public:
  Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  size_t left() const { return size_ - pos_; }

  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  uint16_t u16() {
    uint16_t lo = byte();
    return static_cast<uint16_t>(lo | byte() << 8);
  }

  // At most `n` bytes, fewer at the end of the input.
  std::string_view bytes(size_t n) {
    if (n > left()) n = left();
    std::string_view run(reinterpret_cast<const char *>(data_) + pos_, n);
    pos_ += n;
    return run;
  }

  // The bytes up to the next zero byte (which is consumed), or to the end.
  std::string_view until_zero() {
    const void *zero = memchr(data_ + pos_, 0, left());
    size_t n = zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t *>(zero) - (data_ + pos_)) : left();
    std::string_view run = bytes(n);
    if (!empty()) ++pos_;
    return run;
  }

  std::string_view rest() { return bytes(left()); }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
};

// A NUL-terminated copy of `text` in a buffer of exactly that size, so that
// AddressSanitizer sees any read past the terminator.
class CString {
 public:
  explicit CString(std::string_view text) : buf_(static_cast<char *>(malloc(text.size() + 1))) {
    memcpy(buf_, text.data(), text.size());
    buf_[text.size()] = '\0';
  }
  ~CString() { free(buf_); }
  CString(const CString &) = delete;
  CString &operator=(const CString &) = delete;
  const char *get() const { return buf_; }

 private:
  char *buf_;
};

// A broken promise of the code under test: the message, then an abort, which
// libFuzzer reports with the input as a crash. The message goes where the
// sanitizer reports go, which stays open when the server's own output is
// silenced (-close_fd_mask).
[[noreturn]] inline void fail(const char *what) {
  std::string summary = std::string("fuzz check failed: ") + what;
  __sanitizer_report_error_summary(summary.c_str());
  abort();
}

#define FUZZ_CHECK(cond) \
  do {                   \
    if (!(cond)) ::fuzz::fail(#cond); \
  } while (0)

}  // namespace fuzz
