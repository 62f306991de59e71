// The factory reset: the flash partitions are overwritten with zeros, the two
// counters of the system configuration are kept, and the service controller
// is asked to reboot the terminal. It all runs inside the key event that
// started it; the panel tells what is happening.
#include "reset/reset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/markup.h"
#include "display/window.h"
#include "platform/device.h"
#include "platform/log_write.h"
#include "runtime/runtime.h"
#include "store/registry.h"

namespace {

constexpr int ERASE_BLOCK = 4096;
constexpr int COUNTER_TEXT = 1024;
constexpr char REBOOT_COMMAND[] = "start reboot";  // 12 characters, sent without terminator

void show(const char *text) {
  show_string(text, nullptr, 0);
  sync_fb();
}

// A copy of a configuration value; a counter the configuration does not hold
// is kept as an empty value.
char *copy_counter(const char *key) {
  const char *value = getsyscfg(key);
  return strdup(value != nullptr ? value : "");
}

// Writes zero blocks from the start of `path` until a write transfers
// nothing or fails: the end of the partition. -1 when it cannot be opened.
int erase_partition(const char *path, const uint8_t *zeros) {
  int fd = dev_open(path, O_WRONLY);
  if (fd < 0) {
    log_print(STDERR_FILENO, "cannot open %s: %m\n", path);
    return -1;
  }
  while (dev_write(fd, zeros, ERASE_BLOCK) > 0) {
  }
  sync();
  dev_close(fd);
  return 0;
}

}  // namespace

int reset() {
  char *uptime = copy_counter("UPTIME_COUNTER");
  char *boots = copy_counter("BOOT_CYCLE_COUNTER");
  // On the stack for the reset only, not 4 KiB of the binary's read-only data.
  uint8_t zeros[ERASE_BLOCK] = {};

  if (erase_partition("/dev/fla5", zeros) < 0) {
    free(uptime);
    free(boots);
    return -1;
  }
  char text[COUNTER_TEXT] = {};
  int n = snprintf(text, sizeof(text), "UPTIME_COUNTER=\"%s\"\nBOOT_CYCLE_COUNTER=\"%s\"\n", uptime ? uptime : "",
                   boots ? boots : "");
  if (n < 0) n = 0;
  if (n > COUNTER_TEXT - 1) n = COUNTER_TEXT - 1;
  // Counters that were not stored are a failed reset: the wipe goes on, but
  // the panel must not say "Reset Success !".
  int result = 0;
  if (write_registry("syscfg", text, n) < 0) {
    log_print(STDERR_FILENO, "%s:%d:Save counter error.\n", __func__, __LINE__);
    result = -1;
  }
  free(uptime);
  free(boots);

  if (erase_partition("/dev/fla6", zeros) < 0) return -1;
  if (erase_partition("/dev/fla7", zeros) < 0) return -1;
  return result;
}

int reboot_device() {
  // Without a reader the non-blocking open fails: nobody would reboot us.
  int fd = dev_open("/tmp/svcctl", O_WRONLY | O_NONBLOCK);
  if (fd < 0) return -1;
  // Only a FIFO has a service controller behind it; a file left at that
  // path would take the command, or nothing, and reboot nobody.
  struct stat st{};
  if (fstat(fd, &st) < 0 || !S_ISFIFO(st.st_mode)) {
    log_print(STDERR_FILENO, "/tmp/svcctl is not a FIFO\n");
    dev_close(fd);
    return -1;
  }
  constexpr ssize_t length = sizeof(REBOOT_COMMAND) - 1;
  if (dev_write(fd, REBOOT_COMMAND, length) != length) {
    log_print(STDERR_FILENO, "write occured error\n");  // "occured" is fixed text: keep the spelling
    dev_close(fd);
    return -1;
  }
  return 0;  // the FIFO stays open
}

int reset_syscfg() {
  log_text(STDOUT_FILENO, "!!!!!!  reset system config !!!!!!!!!!!\n");
  show("disp\n<MFactory Reset\n");
  if (reset() < 0) {
    log_text(STDOUT_FILENO, " RESET syscfg fail !!!! \n ");  // fixed text, with its spaces and no newline at the end
    show("disp\n<MReset Failed\n\nnotify\n<M \n");
  } else {
    log_text(STDOUT_FILENO, "Reset success\n");
    show("disp\n<MReset Success !\n\nnotify\n<M \n");
  }
  app_sleep(4);
  show("disp\n<MReboot.\n\nnotify\n<M \n");
  int result = reboot_device();
  if (result < 0) {
    // Nobody will restart the terminal: say so rather than leave "Reboot."
    log_print(STDERR_FILENO, "reboot request failed: no service controller reading /tmp/svcctl\n");
    show("disp\n<MReboot Failed\n\nnotify\n<M \n");
  }
  return result;
}
