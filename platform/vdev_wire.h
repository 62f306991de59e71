// Wire format between the device layer and a virtual device (Unix stream
// socket). Integers are little-endian. Each request is answered by one reply.
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the virtual device records are laid out for a little-endian host");

enum vdev_op : uint32_t {
  VDEV_OP_WRITE = 1,         // payload: the bytes written
  VDEV_OP_IOCTL_PTR = 2,     // payload: the bytes the pointer argument points at
  VDEV_OP_IOCTL_VALUE = 3,   // payload: the plain argument as an int32
};

struct vdev_request_header {
  uint32_t op;       // vdev_op
  uint32_t request;  // the ioctl number, 0 for a write
  uint32_t length;   // bytes of payload that follow
};
static_assert(sizeof(vdev_request_header) == 12);

struct vdev_reply {
  int32_t result;  // the call's result; for a write the count accepted
  int32_t err;     // errno, meaningful when result is negative
};
static_assert(sizeof(vdev_reply) == 8);
