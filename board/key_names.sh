#!/usr/bin/env bash
# Writes key_names.cpp, the names of the input-event key codes, from the
# kernel's header on this machine:
#   bash board/key_names.sh > board/key_names.cpp
# Only the names are taken; their values come from the header at compile
# time, and a name that an older header (a cross sysroot's) lacks is left
# out there.
set -euo pipefail
header=${1:-/usr/include/linux/input-event-codes.h}
cat <<'HEAD'
// The names of the input-event key codes that a key map may use. Generated
// by `bash board/key_names.sh > board/key_names.cpp` from the kernel's
// <linux/input-event-codes.h>; do not edit.
#include "board/keymap_file.h"

#include <linux/input-event-codes.h>

#define K(name) {#name, name}

const key_name KEY_NAMES[] = {
HEAD
# KEY_ and BTN_ names with a plain number or another name as value, the
# limits and the markers left out.
grep -E '^#define (KEY|BTN)_[A-Z0-9_]+[[:space:]]+(0x[0-9a-fA-F]+|[0-9]+|(KEY|BTN)_[A-Z0-9_]+)' "$header" |
  awk '{print $2}' | grep -Ev '^KEY_(MIN_INTERESTING|MAX|CNT|RESERVED)$' |
  awk '{ printf "#ifdef %s\n    K(%s),\n#endif\n", $1, $1 }'
cat <<'TAIL'
};

const size_t KEY_NAME_COUNT = sizeof(KEY_NAMES) / sizeof(KEY_NAMES[0]);
TAIL
