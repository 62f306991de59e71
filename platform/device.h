// Device access layer: every device the server touches goes through here.
//
// On the terminal these are the plain system calls on the real nodes. On a PC
// the same calls also understand the virtual hardware:
//   - a node that is a Unix stream socket is a virtual device: opening it
//     connects, and every write and ioctl becomes a request answered by a
//     reply (wire format in vdev_wire.h); reads return what the device sends;
//   - a node that is a regular file is a partition image of fixed size:
//     writes never extend it, a write at or past its end transfers 0 bytes.
// Every absolute path is first resolved under the device root UISVR_ROOT.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

// The path of the terminal's absolute `path` on this machine: `path` itself
// when UISVR_ROOT is unset or empty, otherwise $UISVR_ROOT followed by `path`.
std::string dev_path(const char *path);

// open(2) on the resolved path; flags as for open (no O_CREAT: devices and
// partitions exist or do not). Returns the descriptor or -1 with errno.
int dev_open(const char *path, int flags);

ssize_t dev_read(int fd, void *buf, size_t count);

// write(2); on a virtual device one request, whose reply is the result; on a
// partition image the count is cut at the end of the image.
ssize_t dev_write(int fd, const void *buf, size_t count);

off_t dev_lseek(int fd, off_t offset, int whence);

// ioctl(fd, request, arg) with a pointer argument; `size` is how many bytes
// `arg` points at (sent along to a virtual device).
int dev_ioctl(int fd, unsigned long request, void *arg, size_t size);

// ioctl(fd, request, value) with a plain integer argument.
int dev_ioctl_value(int fd, unsigned long request, int value);

int dev_close(int fd);

// Fault injection for tests: after `writes` more successful writes to
// partition images, every further write fails with EIO, as if the power had
// gone; a negative value lifts the limit.
void dev_limit_image_writes(long writes);

// The size of the partition image open on `fd`, or -1 when it is not an
// image (a real device whose size the layer does not know).
off_t dev_image_size(int fd);

// stat(2) on the resolved path.
int dev_stat(const char *path, struct stat *st);
