#!/usr/bin/env bash
# Writes key_names.cpp, the names of the input-event key codes, from the
# kernel's header on this machine:
#   bash board/key_names.sh > board/key_names.cpp
# Only the names are taken; their values come from the header at compile
# time, and a name that an older header (a cross sysroot's) lacks is left
# out there. The names are packed into one text without their KEY_ or BTN_
# prefix (a 32-byte record each took 20 kB of the static server; this takes
# 6.6 kB).
set -euo pipefail
header=${1:-/usr/include/linux/input-event-codes.h}
# KEY_ and BTN_ names with a plain number or another name as value, the
# limits and the markers left out.
names=$(grep -E '^#define (KEY|BTN)_[A-Z0-9_]+[[:space:]]+(0x[0-9a-fA-F]+|[0-9]+|(KEY|BTN)_[A-Z0-9_]+)' "$header" |
  awk '{print $2}' | grep -Ev '^KEY_(MIN_INTERESTING|MAX|CNT|RESERVED)$')
cat <<'HEAD'
// The names of the input-event key codes that a key map may use. Generated
// by `bash board/key_names.sh > board/key_names.cpp` from the kernel's
// <linux/input-event-codes.h>; do not edit.
#include "board/keymap_file.h"

#include <linux/input-event-codes.h>

// Each name without its prefix and with a NUL after it, in the order of
// KEY_NAME_CODES.
const char KEY_NAME_TEXT[] =
HEAD
awk '{ printf "#ifdef %s\n    \"%s\\0\"\n#endif\n", $1, substr($1, 5) }' <<<"$names"
cat <<'MIDDLE'
    "";

#define K(name) uint16_t(name | (#name[0] == 'B' ? KEY_NAME_BUTTON : 0)),

const uint16_t KEY_NAME_CODES[] = {
MIDDLE
awk '{ printf "#ifdef %s\n    K(%s)\n#endif\n", $1, $1 }' <<<"$names"
cat <<'TAIL'
};

const size_t KEY_NAME_COUNT = sizeof(KEY_NAME_CODES) / sizeof(KEY_NAME_CODES[0]);
TAIL
