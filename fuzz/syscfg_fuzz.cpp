// The system configuration's text (lines KEY="value"), as the server's
// look-ups and the simulator's provisioning read it.
//
// Input: the registry area's bytes; the text is what stands before the
// first NUL.
//
// Checked: every line taken is a piece of one line of the text, a key holds
// no '=' and neither holds a line end; syscfg_find gives each key's first
// line; the lines the simulator keeps (those with a key), written back by
// sim::config_text as its device root writes them, read back as the same
// lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "runtime/syscfg_text.h"
#include "sim/device_root.h"

namespace {

using Lines = std::vector<std::pair<std::string_view, std::string_view>>;

// Every line of `text` as syscfg_next_line takes it, each checked against
// the text it came from.
Lines read_lines(std::string_view text) {
  Lines lines;
  const char *begin = text.data();
  const char *end = text.data() + text.size();
  size_t newlines = 0;
  for (char c : text) newlines += c == '\n';
  syscfg_line line;
  while (syscfg_next_line(&text, &line)) {
    FUZZ_CHECK(line.key.data() >= begin && line.key.data() + line.key.size() <= end);
    FUZZ_CHECK(line.value.data() >= begin && line.value.data() + line.value.size() <= end);
    FUZZ_CHECK(line.key.find('=') == std::string_view::npos);
    FUZZ_CHECK(line.key.find('\n') == std::string_view::npos);
    FUZZ_CHECK(line.value.find('\n') == std::string_view::npos);
    // The value follows the key and its '=' on the same line.
    FUZZ_CHECK(line.value.data() > line.key.data() + line.key.size());
    lines.emplace_back(line.key, line.value);
    FUZZ_CHECK(lines.size() <= newlines + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const fuzz::CString area(std::string_view(reinterpret_cast<const char *>(data), size));
  const std::string_view text = syscfg_text(area.get(), size);
  FUZZ_CHECK(text.find('\0') == std::string_view::npos);
  FUZZ_CHECK(text.size() == size || data[text.size()] == 0);

  const Lines lines = read_lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view found;
    FUZZ_CHECK(syscfg_find(text, lines[i].first, &found));
    size_t first = 0;
    while (lines[first].first != lines[i].first) ++first;
    FUZZ_CHECK(found.data() == lines[first].second.data() && found.size() == lines[first].second.size());
  }

  // What the simulator keeps of a root and writes back on its next start
  // (sim/simulator/provision.cpp, sim::DeviceRoot::set_syscfg).
  Lines kept;
  sim::ConfigKeys keys;
  for (const auto &[key, value] : lines) {
    if (key.empty()) continue;
    kept.emplace_back(key, value);
    keys.emplace_back(key, value);
  }
  const std::string written = sim::config_text(keys);
  const Lines again = read_lines(written);
  FUZZ_CHECK(again.size() == kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    FUZZ_CHECK(again[i].first == kept[i].first);
    FUZZ_CHECK(again[i].second == kept[i].second);
  }
  return 0;
}
