// The keys held on the virtual keypad and the reset key's hold, kept in the
// terminal's state so that the page shows them however they were pressed
// (its own keys, the automation routes, a test's requests).
#pragma once

#include <chrono>
#include <cstdint>

#include "sim/simulator/event_hub.h"

namespace simulator {

constexpr uint8_t reset_key_code = 0x03;

// The state after a scan-code byte was sent to the keypad (`taken`: the
// server's keypad connection took it). A release lets the key go whether
// taken or not; a press that no server took holds nothing.
void note_key(TerminalState &state, uint8_t code, bool taken, std::chrono::steady_clock::time_point now);

// How long the reset key has been held in the terminal's clock: the real
// time since its press times the clock's speed, or on the manual clock how
// far the clock moved since; -1 when it is not held.
int64_t reset_held_ms(const TerminalState &state, std::chrono::steady_clock::time_point now);

// The manual clock moved `ms` on: a held reset key has been held that much longer.
void note_clock_advanced(TerminalState &state, int64_t ms);

// The keys and the hold end with the server that read them (a reboot, a
// server started again).
void forget_keys(TerminalState &state);

}  // namespace simulator
