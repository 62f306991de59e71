// Device access layer: every device the server touches goes through here.
//
// On the terminal these are the plain system calls on the real nodes. On a PC
// the same calls also understand the virtual hardware:
//   - under a device root (UISVR_ROOT set and not empty), a node that is a
//     Unix stream socket is a virtual device: opening it connects, and every
//     write and ioctl becomes a request answered by a reply (wire format in
//     vdev_wire.h); reads return what the device sends. Without a device root
//     a socket is opened as open(2) would, which fails;
//   - a node that is a regular file is a partition image of fixed size:
//     writes never extend it, a write at or past its end transfers 0 bytes.
// Every absolute path is first resolved under the device root UISVR_ROOT.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

// How long a virtual device may take to answer one request, from the first
// byte sent to the last byte of the reply. The slowest legitimate reply, a
// whole panel frame (61440 bytes) under valgrind or qemu-arm, takes well
// under a second; a device that has not answered by then is wedged. The
// request then fails with EIO after a log line, and the connection is made
// anew on the descriptor's next request, so a device process that died and
// came back is served again. UISVR_VDEV_TIMEOUT_MS (1 to 600000), as it is
// when the device is opened, overrides it, for tests of a wedged device.
constexpr int VDEV_REPLY_TIMEOUT_MS = 5000;

// The path of the terminal's absolute `path` on this machine, into `out` of
// `size` bytes with its NUL: `path` itself when UISVR_ROOT is unset or empty
// (an empty string for a null `path`), otherwise $UISVR_ROOT followed by
// `path`. Returns its length, or -1 with ENAMETOOLONG when it does not fit.
int dev_path(const char *path, char *out, size_t size);

// open(2) on the resolved path; flags as for open (no O_CREAT: devices and
// partitions exist or do not). Returns the descriptor or -1 with errno.
int dev_open(const char *path, int flags);

ssize_t dev_read(int fd, void *buf, size_t count);

// write(2); on a virtual device one request, whose reply is the result (-1
// with EIO when none comes in time); on a partition image the count is cut
// at the end of the image.
ssize_t dev_write(int fd, const void *buf, size_t count);

off_t dev_lseek(int fd, off_t offset, int whence);

// ioctl(fd, request, arg) with a pointer argument; `size` is how many bytes
// `arg` points at (sent along to a virtual device).
int dev_ioctl(int fd, unsigned long request, void *arg, size_t size);

// ioctl(fd, request, value) with a plain integer argument.
int dev_ioctl_value(int fd, unsigned long request, int value);

int dev_close(int fd);

// Flushes what was written on `fd` to the device (fdatasync), so that later
// writes cannot reach it first. 0 also where there is nothing to flush (a
// virtual device, a node that cannot be synchronised); -1 with errno when
// the flush failed.
int dev_sync(int fd);

// The size of the partition open on `fd`: of a partition image, a block
// device (BLKGETSIZE64) or an MTD character device (MEMGETINFO); -1 when the
// layer cannot know it (a virtual device, any other node).
off_t dev_partition_size(int fd);

