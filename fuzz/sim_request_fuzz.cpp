// What the simulator's automation routes take from a request: the key and
// number parameters (sim/simulator/keys.h) and the PNG body of a wait for a
// picture (sim/simulator/panel_png.h).
//
// Input: a choice byte, then by choice % 3:
//   0  a key: the name, a zero byte, the code; the name is left out (as an
//      absent parameter) when the choice's bit 2 is set, the code when its
//      bit 3 is
//   1  a number: 8 bytes of the lowest and 8 of the highest taken, the text
//   2  a PNG body
//
// Checked: a key parses exactly when one of the two is given and the name is
// one of sim::key_names() (in any case) or the code a decimal or 0x number of
// at most three digits up to 0x7f, and gives that key's code; a number parses
// exactly when the text is 1 to 12 decimal digits of a value from the lowest
// to the highest, and gives it; a body that reads is a frame of the panel's
// size in 6-bit components, and the frame written as a PNG reads back as the
// same picture.
#include <strings.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "sim/key_names.h"
#include "sim/simulator/keys.h"
#include "sim/simulator/panel_png.h"
#include "sim/virtual_panel.h"

namespace {

int named_code(std::string_view name) {
  for (const sim::KeyName &k : sim::key_names())
    if (name.size() == strlen(k.name) && strncasecmp(name.data(), k.name, name.size()) == 0) return k.code;
  return -1;
}

// The code's value as written, decimal or after 0x, or -1.
int64_t code_value(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > 3) return -1;
  for (char c : text)
    if (base == 10 ? !isdigit(static_cast<unsigned char>(c)) : !isxdigit(static_cast<unsigned char>(c))) return -1;
  return std::stoll(std::string(text), nullptr, base);
}

void check_key(uint8_t choice, fuzz::Input *in) {
  std::string_view name = in->until_zero(), code = in->rest();
  if (choice & 4) name = {};
  if (choice & 8) code = {};
  int64_t want = -1;
  if (!name.empty() && code.empty()) want = named_code(name);
  if (name.empty() && !code.empty()) want = code_value(code);
  if (want > 0x7f) want = -1;
  uint8_t got = 0xff;
  const int rc = simulator::parse_key(name, code, &got);
  FUZZ_CHECK(rc == (want < 0 ? -1 : 0));
  if (rc == 0) FUZZ_CHECK(got == want);
}

int64_t i64(fuzz::Input *in) {
  uint64_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<uint64_t>(in->u16()) << (16 * k);
  return static_cast<int64_t>(v);
}

void check_number(fuzz::Input *in) {
  const int64_t min = i64(in), max = i64(in);
  const std::string_view text = in->rest();
  bool digits = !text.empty() && text.size() <= 12;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  const int64_t value = digits ? std::stoll(std::string(text)) : 0;
  const bool want = digits && value >= min && value <= max;
  int64_t got = -1;
  const int rc = simulator::parse_number(text, min, max, &got);
  FUZZ_CHECK(rc == (want ? 0 : -1));
  if (want) FUZZ_CHECK(got == value);
}

void check_png(std::string_view body) {
  std::vector<uint8_t> frame, again;
  std::string error;
  if (!simulator::png_to_frame(body, &frame, &error)) {
    FUZZ_CHECK(!error.empty());
    return;
  }
  FUZZ_CHECK(frame.size() == sim::panel_frame_bytes);
  for (uint8_t c : frame) FUZZ_CHECK(c < 64);
  const std::string png = simulator::frame_png(frame);
  FUZZ_CHECK(!png.empty());
  FUZZ_CHECK(simulator::png_to_frame(png, &again, &error));
  FUZZ_CHECK(again == frame && simulator::same_picture(frame, again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t choice = in.byte();
  switch (choice % 3) {
    case 0:
      check_key(choice, &in);
      break;
    case 1:
      check_number(&in);
      break;
    default:
      check_png(in.rest());
      break;
  }
  return 0;
}
