// The application runtime library as the server uses it: process set-up, a
// single-threaded event loop that watches descriptors and runs timers, data
// queues, the system configuration look-up and the debug log.
#pragma once

#include <sys/time.h>

#include <cstddef>
#include <cstdint>

// Socket event bits, in the mask given to register_sock and in the events
// handed to a socket callback.
enum {
  SOCK_EV_READ = 1,    // readable
  SOCK_EV_WRITE = 4,   // writable
  SOCK_EV_HANGUP = 8,  // hang-up or error (reported whatever the mask)
};

// start_timer modes.
enum {
  TIMER_ONCE = 1,      // the callback runs once, `interval` after the start
  TIMER_PERIODIC = 2,  // the callback runs every `interval` until stopped
};

using sock_callback = void (*)(void *context, int events);
using timer_callback = void (*)(void *context);

// Process set-up; `flags` is reserved (0), `name` names the process in logs.
int app_init(int argc, char **argv, int flags, const char *name);

// Runs the event loop, one callback at a time, until app_stop() is called.
int app_run();

// A listening Unix stream socket on `path` (resolved under the device root),
// or a negative value. `fd` is reserved (-1). A stale socket file left by an
// earlier run is removed first; a live server on the path is not displaced.
int unix_listen(int fd, const char *path);

// Watch `fd`: callback(context, events) runs when it is ready for what
// `mask` asks. A second registration of the same fd replaces its mask,
// context and callback.
int register_sock(int fd, int mask, void *context, sock_callback callback);

// No further callback for `fd`; call before closing it.
int unregister_sock(int fd, void *context, sock_callback callback);

// A stopped timer; the handle, or 0 when none could be made.
int create_timer(int interval, void *context, timer_callback callback);

// Starts (or restarts, if running) timer `handle` in mode `n`. A zero or
// unknown handle is ignored.
int start_timer(int handle, int n);

// Stops timer `handle`; harmless on a stopped timer, a zero handle, and from
// the timer's own callback.
int stop_timer(int handle);

// A queue of item pointers. All zeros is an empty queue; the queue never owns
// the items, only its own links.
struct dataqueue_node;
struct dataqueue {
  dataqueue_node *head;  // oldest item, null when empty
  dataqueue_node *tail;  // newest item
};
constexpr size_t DATAQUEUE_NODE_BYTES = 2 * sizeof(void *);  // what dataqueue_add allocates an item

int dataqueue_add(dataqueue *q, void *item);  // 0, or -1 when out of memory
void *dataqueue_getnext(dataqueue *q);        // oldest item, removed; null if empty
int dataqueue_is_empty(const dataqueue *q);   // non-zero when empty
void dataqueue_empty(dataqueue *q);           // releases the queue's own links

// The value of system configuration `key`, or null when it is not set. The
// string stays valid until the next look-up of the same key.
const char *getsyscfg(const char *key);

// Time, from the runtime's one clock: real in the server, manual in tests
// (runtime/control.h), or faster (UISVR_CLOCK_SPEED, see runtime/clock.h).
// Milliseconds on the monotonic timer clock.
int64_t clock_now_ms();

// Time of day, as gettimeofday(tv, nullptr) gives it; follows the manual clock
// in tests and the speed factor of a fast clock.
int app_gettimeofday(struct timeval *tv);

// Blocks for `seconds`; on the manual clock it moves the clock on instead.
void app_sleep(unsigned seconds);

// Debug log levels.
enum {
  LOG_SYSERR = 1,  // failed system calls ("SYS ERROR: %m")
  LOG_FAILED = 2,  // allocation and set-up failures
  LOG_TRACE = 3,   // trace points
  LOG_NOTICE = 4,  // notices
};

// One line on standard error: level, module, function and line, then the
// printf-style message ("%m" gives the text of errno).
void __debug_log(int level, const char *function, const char *file, int line, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
