// A Linux input device as the keys: key events mapped to the terminal's
// scan codes, auto-repeat dropped, the device grabbed so that the console
// does not see the keys too, and opened again when it comes back after it
// went away (a USB keypad unplugged).
#include "board/evdev.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "board/keymap_file.h"
#include "core/log.h"

namespace {

constexpr const char *MODULE = "evdev";
constexpr size_t KEYMAP_MAX_BYTES = 64 * 1024;  // a map is a few hundred lines
constexpr int EVENTS_PER_READ = 64;  // events looked at for one key, at most

struct evdev_state {
  char path[256];      // the device
  const char *keymap;  // the map's file, or null
  key_map map;         // key code -> press code
  bool map_ok;         // the map was read and parsed
  bool lost;           // the device went away: its failures are not logged again
};

evdev_state ev;

// Reads the map's file into `*text` (malloc'd); 0, or -1 logged.
int read_map_file(const char *file, char **text, size_t *length) {
  int fd = open(file, O_RDONLY | O_CLOEXEC);
  struct stat st{};
  if (fd < 0 || fstat(fd, &st) < 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(KEYMAP_MAX_BYTES)) {
    if (fd >= 0 && errno == 0) errno = EFBIG;
    SVR_LOG(MODULE, LOG_FAILED, "key map %s: %s", file,
            fd < 0 || errno != 0 ? strerror(errno) : "not a regular file of at most 64 KiB");
    if (fd >= 0) close(fd);
    return -1;
  }
  *text = static_cast<char *>(malloc(static_cast<size_t>(st.st_size) + 1));
  ssize_t n = *text == nullptr ? -1 : read(fd, *text, static_cast<size_t>(st.st_size));
  close(fd);
  if (n < 0) {
    SVR_LOG(MODULE, LOG_FAILED, "key map %s: %m", file);
    free(*text);
    return -1;
  }
  *length = static_cast<size_t>(n);
  return 0;
}

// The key map, from its file or the built-in default; 0 or -1 logged.
int load_map() {
  const char *file = ev.keymap;
  if (file == nullptr && access(UISVR_KEYMAP_INSTALLED, R_OK) == 0) file = UISVR_KEYMAP_INSTALLED;
  char *text = nullptr;
  size_t length = 0;
  if (file != nullptr && read_map_file(file, &text, &length) < 0) return -1;
  std::string_view map_text = text != nullptr ? std::string_view(text, length) : std::string_view(DEFAULT_KEYMAP);
  int line = 0;
  char why[96];
  int result = keymap_parse(map_text, &ev.map, &line, why, sizeof(why));
  if (result < 0) SVR_LOG(MODULE, LOG_FAILED, "key map %s:%d: %s", file != nullptr ? file : "(built in)", line, why);
  free(text);
  return result;
}

int evdev_open() {
  if (!ev.map_ok) {
    if (load_map() < 0) {
      errno = EINVAL;
      return -1;
    }
    ev.map_ok = true;
  }
  int fd = open(ev.path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (!ev.lost) SVR_LOG(MODULE, LOG_SYSERR, "%s: %m", ev.path);
    return -1;
  }
  // The console and other readers must not act on the keys as well; a
  // device someone else holds still gives its keys to us too.
  if (ioctl(fd, EVIOCGRAB, 1) < 0) SVR_LOG(MODULE, LOG_NOTICE, "%s: not grabbed: %m", ev.path);
  if (ev.lost) SVR_LOG(MODULE, LOG_NOTICE, "%s: back", ev.path);
  ev.lost = false;
  return fd;
}

// The scan code of one event, or 0 for an event that is no key transition
// of a mapped key (synchronisation, scan codes, auto-repeat).
int scan_of(const input_event &e) {
  if (e.type != EV_KEY || e.code >= KEYMAP_CODES || (e.value != 0 && e.value != 1)) return 0;
  int press = ev.map.press[e.code];
  if (press == 0) return 0;
  return e.value == 1 ? press : press | 0x80;
}

ssize_t evdev_read(int fd, uint8_t *scan) {
  for (int k = 0; k < EVENTS_PER_READ; ++k) {
    input_event e;
    ssize_t n = read(fd, &e, sizeof(e));
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) return 0;
      return -1;
    }
    if (n != static_cast<ssize_t>(sizeof(e))) return 0;  // not an input device: the end
    int code = scan_of(e);
    if (code != 0) {
      *scan = static_cast<uint8_t>(code);
      return 1;
    }
  }
  return 0;
}

void evdev_lost(int fd) {
  close(fd);
  if (ev.lost) return;
  ev.lost = true;
  SVR_LOG(MODULE, LOG_SYSERR, "%s: gone; opened again when it comes back", ev.path);
}

}  // namespace

void evdev_keys(board *b, const char *path, const char *keymap) {
  strncpy(ev.path, path, sizeof(ev.path) - 1);
  ev.keymap = keymap;
  b->keys_open = evdev_open;
  b->keys_read = evdev_read;
  b->keys_lost = evdev_lost;
}
