// Recording files: rec::decode on any bytes.
//
// Input: the file's bytes.
//
// Checked, besides memory safety: a file that is refused gets a message that
// names its offset, within the file; a file that reads is written again by
// rec::encode into bytes that read back to the same recording, which written
// once more gives the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "recording/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  rec::Recording r;
  std::string error;
  if (!rec::decode(bytes, &r, &error)) {
    FUZZ_CHECK(error.rfind("offset ", 0) == 0);
    FUZZ_CHECK(strtoull(error.c_str() + 7, nullptr, 10) <= size);
    return 0;
  }
  const std::string again = rec::encode(r);
  rec::Recording back;
  FUZZ_CHECK(rec::decode(again, &back, &error));
  FUZZ_CHECK(back.events.size() == r.events.size() && back.blobs.size() == r.blobs.size() &&
             back.files.size() == r.files.size() && back.meta == r.meta);
  FUZZ_CHECK(rec::encode(back) == again);
  return 0;
}
