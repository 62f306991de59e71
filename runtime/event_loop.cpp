// The event loop: epoll over the registered descriptors, then the due timers.
//
// Each registration carries a generation number in its epoll data, so an
// event gathered for a descriptor that a callback has since closed (and
// perhaps reused for a new client) in the same turn is recognised and skipped.
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/clock.h"
#include "runtime/control.h"
#include "runtime/timer_list.h"
#include "runtime/runtime.h"

namespace {

struct sock_watch {
  bool active;              // registered
  int mask;                 // SOCK_EV_READ and/or SOCK_EV_WRITE
  uint32_t generation;      // matches the epoll data of this registration
  void *context;            // handed to the callback
  sock_callback callback;
};

int g_epoll_fd = -1;
sock_watch *g_watch = nullptr;  // indexed by descriptor, g_watch_count of them
size_t g_watch_count = 0;       // every entry zeroed; the room doubles (from 32)
uint32_t g_generation = 0;
bool g_stop = false;

constexpr int MAX_EVENTS = 64;

// Grows the table to hold descriptor `fd`, new entries inactive; false
// (logged) when out of memory.
bool ensure_watch(int fd) {
  size_t need = static_cast<size_t>(fd) + 1;
  if (need <= g_watch_count) return true;
  need = std::max(need, g_watch_count == 0 ? size_t(32) : 2 * g_watch_count);
  auto *grown = static_cast<sock_watch *>(realloc(g_watch, need * sizeof(sock_watch)));
  if (grown == nullptr) {
    __debug_log(LOG_FAILED, __func__, __FILE_NAME__, __LINE__, "out of memory for descriptor %d", fd);
    return false;
  }
  memset(grown + g_watch_count, 0, (need - g_watch_count) * sizeof(sock_watch));
  g_watch = grown;
  g_watch_count = need;
  return true;
}

bool ensure_epoll() {
  if (g_epoll_fd < 0) g_epoll_fd = epoll_create1(EPOLL_CLOEXEC);
  return g_epoll_fd >= 0;
}

uint32_t epoll_bits(int mask) {
  return ((mask & SOCK_EV_READ) ? EPOLLIN : 0u) | ((mask & SOCK_EV_WRITE) ? EPOLLOUT : 0u);
}

int sock_events(uint32_t bits) {
  return ((bits & EPOLLIN) ? SOCK_EV_READ : 0) | ((bits & EPOLLOUT) ? SOCK_EV_WRITE : 0) |
         ((bits & (EPOLLHUP | EPOLLERR)) ? SOCK_EV_HANGUP : 0);
}

}  // namespace

int app_init(int, char **, int, const char *) {
  // A client that vanishes makes the next write to it fail with EPIPE; that
  // must be an error return, not the end of the process.
  signal(SIGPIPE, SIG_IGN);
  if (!ensure_epoll()) return -1;
  // A server whose clock another process was to drive must not run on the
  // real one: that process would wait for timers that never come.
  if (clock_socket_start() < 0) exit(1);
  return 0;
}

int register_sock(int fd, int mask, void *context, sock_callback callback) {
  if (fd < 0 || callback == nullptr || !ensure_epoll()) return -1;
  if (!ensure_watch(fd)) return -1;
  sock_watch &w = g_watch[fd];
  bool was_active = w.active;
  if (!was_active) w.generation = ++g_generation;
  epoll_event ev{};
  ev.events = epoll_bits(mask);
  ev.data.u64 = (static_cast<uint64_t>(w.generation) << 32) | static_cast<uint32_t>(fd);
  int rc = epoll_ctl(g_epoll_fd, was_active ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &ev);
  if (rc < 0 && !was_active && errno == EEXIST)  // closed without unregistering, then reused
    rc = epoll_ctl(g_epoll_fd, EPOLL_CTL_MOD, fd, &ev);
  if (rc < 0) return -1;
  w.active = true;
  w.mask = mask;
  w.context = context;
  w.callback = callback;
  return 0;
}

int unregister_sock(int fd, void *, sock_callback) {
  if (fd < 0 || static_cast<size_t>(fd) >= g_watch_count || !g_watch[fd].active) return -1;
  g_watch[fd].active = false;
  epoll_ctl(g_epoll_fd, EPOLL_CTL_DEL, fd, nullptr);
  return 0;
}

int app_step(int timeout_ms) {
  if (!ensure_epoll()) return 0;
  int64_t due = timers_next_due();
  int wait = timeout_ms;
  if (due >= 0) {
    int64_t left = due - clock_now_ms();
    if (left < 0) left = 0;
    if (clock_is_manual()) {
      if (left == 0) wait = 0;  // the manual clock moves only when told
    } else {
      left = clock_real_ms(left);  // a fast clock gets there sooner
      if (wait < 0 || left < wait) wait = static_cast<int>(left);
    }
  }

  epoll_event events[MAX_EVENTS];
  int n = epoll_wait(g_epoll_fd, events, MAX_EVENTS, wait);
  int ran = 0;
  for (int i = 0; i < n; ++i) {
    int fd = static_cast<int>(events[i].data.u64 & 0xffffffffu);
    uint32_t generation = static_cast<uint32_t>(events[i].data.u64 >> 32);
    if (static_cast<size_t>(fd) >= g_watch_count) continue;
    const sock_watch &w = g_watch[fd];
    if (!w.active || w.generation != generation) continue;
    // A callback earlier in this turn may have changed the mask.
    int ev = sock_events(events[i].events) & (w.mask | SOCK_EV_HANGUP);
    if (ev == 0) continue;
    w.callback(w.context, ev);
    ++ran;
  }
  return ran + timers_run_due(clock_now_ms());
}

int app_run() {
  g_stop = false;
  while (!g_stop) app_step(-1);
  return 0;
}

void app_stop() { g_stop = true; }

void app_use_manual_clock(int64_t epoch_s) { clock_use_manual(0, epoch_s); }

void app_step_time_of_day(int64_t seconds) { clock_step_time_of_day(seconds * 1000); }

void app_advance(int64_t ms) {
  int64_t target = clock_now_ms() + ms;
  for (;;) {
    int64_t due = timers_next_due();
    if (due < 0 || due > target) break;
    clock_set_ms(due);
    timers_run_due(clock_now_ms());
  }
  clock_set_ms(target);
}

void app_reset() {
  if (g_epoll_fd >= 0) close(g_epoll_fd);
  g_epoll_fd = -1;
  free(g_watch);
  g_watch = nullptr;
  g_watch_count = 0;
  timers_reset();
  g_stop = false;
}
