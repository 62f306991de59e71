// What flood_case.cpp's application writes and what the case prints, shared
// with the test that runs the case.
#pragma once

#include <cstdint>

namespace uisvr::testkit::flood {

// 256 MiB between two known lines: 128 times the log's default 2 MiB, and
// more than the test process and the root may take.
constexpr uint64_t FLOOD_BYTES = 256ull * 1024 * 1024;
#define UISVR_FLOOD_BYTES_TEXT "268435456"
static_assert(FLOOD_BYTES == 268435456ull, "UISVR_FLOOD_BYTES_TEXT");
constexpr const char *FIRST_LINE = "first-line\n";
constexpr const char *LAST_LINE = "y\nlast-line\n";
constexpr const char *APP_SCRIPT =
    "echo first-line; yes | head -c " UISVR_FLOOD_BYTES_TEXT
    "; echo last-line; printf flooded > \"$UISVR_ROOT/tmp/svcctl\"; exec sleep 600";
// All it writes: the two lines ("first-line\n", "last-line\n") and the flood.
constexpr uint64_t WRITTEN = 11 + FLOOD_BYTES + 10;
// The log keeps the first and the last MiB of the default 2 MiB; what the
// line between them says.
constexpr uint64_t CUT = WRITTEN - 2ull * 1024 * 1024;
#define UISVR_FLOOD_CUT_TEXT "266338325"
static_assert(CUT == 266338325ull, "UISVR_FLOOD_CUT_TEXT");
constexpr const char *CUT_LINE = "[uisvr testkit: " UISVR_FLOOD_CUT_TEXT " bytes of output cut here";

constexpr const char *INTENDED_FAILURE = "the failure the flood case is for";
constexpr const char *ROOT_SAYS = "flood case: root ";
constexpr const char *ROOT_DISK_SAYS = "flood case: root on disk, bytes: ";
constexpr const char *LOG_SIZE_SAYS = "flood case: application log, bytes: ";
constexpr const char *PEAK_RSS_SAYS = "flood case: peak RSS, kB: ";

}  // namespace uisvr::testkit::flood
