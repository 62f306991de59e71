// What a test does with a running Terminal: keys, the clock, the panel, the
// flash and the service controller's FIFO.
#include <cstring>
#include <stdexcept>

#include "sim/partition_image.h"
#include "store/registry.h"
#include "testkit/terminal_impl.h"

namespace uisvr::testkit {

namespace {

constexpr int MAX_AREA_BYTES = 64 * 1024;  // larger than any registry area

// The code stays an int until the check, since a cast to uint8_t would turn a negative result into
// a valid-looking key. An unknown name throws before anything is sent.
uint8_t scan_of(std::string_view key) {
  int code = key_scan_code(key);
  if (code < 0) throw std::invalid_argument("no key named \"" + std::string(key) + "\"");
  return static_cast<uint8_t>(code);
}

// One key byte, as an input of its own (a recording's step).
void send_key(Terminal::Impl &t, uint8_t code) {
  rec::Event e;
  e.kind = rec::Kind::key;
  e.code = code;
  bool sent = false;
  // Taken before the key goes out. Taken after, it could already count the frame that answers the
  // key, and wait_for_frame() would wait for another.
  t.mark = t.root->panel().frame_count();
  t.input(std::move(e), [&] { sent = t.root->keypad().send(code); });
  if (!sent) t.fail_server("the server does not read the keypad");
}

}  // namespace

void Terminal::press(std::string_view key) { send_key(*impl_, scan_of(key)); }

// A release is the press code with the top bit set: a key with code 0x1c would send 0x9c.
void Terminal::release(std::string_view key) { send_key(*impl_, static_cast<uint8_t>(scan_of(key) | 0x80)); }

void Terminal::tap(std::string_view key) {
  press(key);
  // Say 5 frames stand at the press and the sixth arrives before the release. The release moves
  // the mark to 6; putting 5 back lets wait_for_frame() accept the sixth.
  const uint64_t mark = impl_->mark;
  release(key);
  impl_->mark = mark;  // the next frame may answer the press
}

void Terminal::tap_digits(std::string_view digits) {
  // Each tap moves the mark, so the one from before the first digit is restored. A frame that
  // answers an early digit therefore satisfies wait_for_frame(), even if later digits are not yet
  // drawn.
  const uint64_t mark = impl_->root->panel().frame_count();
  for (char c : digits) tap(std::string_view(&c, 1));
  impl_->mark = mark;
}

int64_t Terminal::advance(int64_t ms) {
  // The range is 0 to 24 hours, both included. A step of 0 is recorded as no input, yet it still
  // moves the mark.
  if (ms < 0 || ms > 86400000) throw std::invalid_argument("advance: " + std::to_string(ms) + " ms is out of range");
  impl_->mark = impl_->root->panel().frame_count();
  return impl_->clock_request(ms, "the server did not answer a step of its clock");
}

// Unlike advance(0), this leaves the mark alone, so it may stand between a key and
// wait_for_frame().
int64_t Terminal::clock_ms() { return impl_->clock_request(0, "the server did not answer a read of its clock"); }

std::vector<uint8_t> Terminal::frame() const { return impl_->root->panel().frame(); }
uint64_t Terminal::frame_count() const { return impl_->root->panel().frame_count(); }

bool Terminal::wait_for_frame() {
  // The mark is not moved here: a second call without a key or clock step between returns true at
  // once.
  const uint64_t mark = impl_->mark;
  return wait_until([&] { return frame_count() > mark; });
}

bool Terminal::wait_until(const std::function<bool()> &pred) {
  return impl_->changes.wait_until(pred, impl_->options.timeout);
}

int Terminal::backlight() const { return impl_->root->gpio().line_value(7); }

std::string Terminal::registry(const std::string &area, bool hwinfo) const {
  char *copy = nullptr;
  const int n = readregistry_copy_quiet(hwinfo ? "/dev/hwinfo" : "/dev/syscfg", area.c_str(), MAX_AREA_BYTES,
                                        hwinfo ? HWINFO_BASE : SYSCFG_BASE, &copy);
  // A failed read and an empty area both give "". The copy is freed in either case; free() accepts
  // null.
  std::string out = n > 0 && copy != nullptr ? std::string(copy, static_cast<size_t>(n)) : std::string();
  free(copy);
  return out;
}

std::string Terminal::syscfg(const std::string &key) const {
  const std::string text = registry("syscfg");
  // The "=" belongs to the match, so "lang" does not find "language=de". The first matching line
  // wins, and lang="de" yields de without its quotes.
  const std::string head = key + "=";
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    if (line.substr(0, head.size()) == head) {
      line.remove_prefix(head.size());
      // The size check keeps a value that is a single quote mark from being taken as a quoted
      // pair.
      if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
      return std::string(line);
    }
    at = end + 1;
  }
  return {};
}

std::vector<uint8_t> Terminal::partition(const std::string &name) const {
  static const char *const names[] = {"fla5", "fla6", "fla7", "syscfg", "hwinfo"};
  for (const char *n : names)
    if (name == n) return sim::read_file(impl_->root->file("dev/" + name));
  throw std::invalid_argument("no partition named \"" + name + "\"");
}

std::string Terminal::svcctl() const { return impl_->root->svcctl().received(); }

std::vector<std::string> Terminal::svcctl_lines() const {
  const std::string text = svcctl();
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // Empty lines are kept: "a\n\nb" gives "a", "" and "b". The last piece counts even without its
    // newline, so it may be a line still being written.
    lines.emplace_back(text, at, end - at);
    at = end + 1;
  }
  return lines;
}

// Searches everything svcctl() returns, so text that arrived before the call satisfies it at once.
bool Terminal::wait_for_svcctl(const std::string &text) {
  return wait_until([&] { return svcctl().find(text) != std::string::npos; });
}

}  // namespace uisvr::testkit
