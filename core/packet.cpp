#include "core/packet.h"

#include <cstdlib>
#include <cstring>

#include "core/uisvr.h"

namespace {

constexpr int TYPE_BYTES = FRAME_HEADER - FRAME_LENGTH_DIGITS;  // the type letter, before the length field

}  // namespace

int fill_packet(int type, const char *str, char **out) {
  char *buf = static_cast<char *>(malloc(PACKET_BUFFER));
  if (buf == nullptr) return -1;
  size_t len = strlen(str);
  if (len > static_cast<size_t>(PACKET_MAX_PAYLOAD)) {
    free(buf);
    return -1;
  }
  memset(buf, 0, FRAME_HEADER + len + 1);
  buf[0] = static_cast<char>(type);
  // The field starts as "0000"; the digits overwrite its right end.
  memcpy(buf + TYPE_BYTES, "0000", FRAME_LENGTH_DIGITS);
  char *digit = buf + FRAME_HEADER - 1;
  for (size_t n = len; n > 0; n /= 10) *digit-- = static_cast<char>('0' + n % 10);
  memcpy(buf + FRAME_HEADER, str, len + 1);
  *out = buf;
  return static_cast<int>(len) + FRAME_HEADER;
}
