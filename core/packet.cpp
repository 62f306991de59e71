#include "core/packet.h"

#include <cstdlib>
#include <cstring>

int fill_packet(int type, const char *str, char **out) {
  char *buf = static_cast<char *>(malloc(PACKET_BUFFER));
  if (buf == nullptr) return -1;
  size_t len = strlen(str);
  if (len > static_cast<size_t>(PACKET_MAX_PAYLOAD)) {
    free(buf);
    return -1;
  }
  memset(buf, 0, len + 6);
  buf[0] = static_cast<char>(type);
  // The field starts as "0000"; the digits overwrite its right end.
  memcpy(buf + 1, "0000", 4);
  char *digit = buf + 4;
  for (size_t n = len; n > 0; n /= 10) *digit-- = static_cast<char>('0' + n % 10);
  memcpy(buf + 5, str, len + 1);
  *out = buf;
  return static_cast<int>(len) + 5;
}
