/*
 * Reads and writes whole files through raw descriptors, retrying calls interrupted by a signal and
 * carrying on after partial transfers. make_partition goes through write_file, so an existing
 * image is truncated and filled anew.
 */
#include "sim/partition_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "sim/socket_util.h"

namespace sim {

void make_partition(const std::string &path, size_t size, uint8_t fill) {
  write_file(path, std::vector<uint8_t>(size, fill));
}

std::vector<uint8_t> read_file(const std::string &path) {
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw errno_error("open " + path);
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = read(fd.get(), buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw errno_error("read " + path);
    if (n == 0) return data;
    data.insert(data.end(), buf, buf + n);
  }
}

void write_file(const std::string &path, const std::vector<uint8_t> &data) {
  UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd) throw errno_error("open " + path);
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd.get(), data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw errno_error("write " + path);
    // A write may take fewer bytes than asked: 4096 of 10000 leaves done at 4096, and the next
    // call sends the remaining 5904.
    done += static_cast<size_t>(n);
  }
}

}  // namespace sim
