// Factory reset: wipe the flash partitions, keep two counters, reboot.
#pragma once

// The whole sequence with its screens; the result of reboot_device.
int reset_syscfg();

// Wipes /dev/fla5, /dev/fla6 and /dev/fla7 and stores the counters; 0 or -1.
int reset();

// Asks the service controller for a reboot; 0 or -1.
int reboot_device();
