/*
 * Answers each call with a fixed result, touching no device or state.
 */
#include "store/reset.h"

int reset_syscfg() { return 0; }

int reset() { return 0; }

int reboot_device() { return -1; }
