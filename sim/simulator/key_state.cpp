/*
 * Records the held keys and the reset key's hold in the caller's TerminalState, taking no lock.
 * note_key starts and ends the hold. reset_held_ms then reads it from real time, or from the sum
 * note_clock_advanced builds up since the press.
 */
#include "sim/simulator/key_state.h"

#include <algorithm>

#include "sim/virtual_keypad.h"

namespace simulator {

void note_key(TerminalState &s, uint8_t code, bool taken, std::chrono::steady_clock::time_point now) {
  const uint8_t key = static_cast<uint8_t>(code & ~sim::key_release_bit);
  auto held = std::find(s.keys_down.begin(), s.keys_down.end(), key);
  if (code & sim::key_release_bit) {
    if (held != s.keys_down.end()) s.keys_down.erase(held);
    if (key == reset_key_code) s.reset_down = false;
    return;
  }
  if (!taken) return;
  // A repeated press adds no second entry, so one release clears the key.
  if (held == s.keys_down.end()) s.keys_down.push_back(key);
  // A press while held starts the hold again, as the server times it from
  // the latest press.
  if (key == reset_key_code) {
    s.reset_down = true;
    ++s.reset_presses;
    s.reset_down_at = now;
    s.reset_advanced_ms = 0;
  }
}

int64_t reset_held_ms(const TerminalState &s, std::chrono::steady_clock::time_point now) {
  if (!s.reset_down) return -1;
  if (s.manual_clock) return s.reset_advanced_ms;
  const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(now - s.reset_down_at).count();
  // At speed 20, 500 ms of real time read as 10000; a speed below 1 counts as 1, and a `now`
  // before the press gives 0.
  return std::max<int64_t>(0, real) * std::max(1, s.clock_speed);
}

void note_clock_advanced(TerminalState &s, int64_t ms) {
  if (s.reset_down && ms > 0) s.reset_advanced_ms += ms;
}

void forget_keys(TerminalState &s) {
  s.keys_down.clear();
  s.reset_down = false;
}

}  // namespace simulator
