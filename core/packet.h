// Event packets to clients: a type letter, four decimal length digits, the
// payload without terminator.
#pragma once

// Packet types.
enum {
  PKT_KEY = 'K',     // one key character
  PKT_INPUT = 'I',   // the typed text of an input screen
  PKT_CHOICE = 'C',  // the chosen menu line, in decimal
};

constexpr int PACKET_BUFFER = 4096;                   // what fill_packet allocates
constexpr int PACKET_MAX_PAYLOAD = PACKET_BUFFER - 7;  // 4089: header and terminator fit

// Builds a packet of `type` carrying the string `str` in a new malloc'd
// buffer stored in *out; returns its size (payload + 5), or -1 with nothing
// stored when out of memory or `str` is longer than PACKET_MAX_PAYLOAD.
int fill_packet(int type, const char *str, char **out);
