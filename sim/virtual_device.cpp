#include "sim/virtual_device.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <stdexcept>

namespace sim {

namespace {

// Bound on a request's payload: far above a frame, so a garbled header drops
// its connection instead of making the device buffer gigabytes.
constexpr uint32_t max_payload = 16u << 20;
constexpr size_t read_chunk = 64 * 1024;

}  // namespace

int32_t Request::word(size_t i) const {
  if (i >= payload.size() / 4) throw std::out_of_range("request payload has no word " + std::to_string(i));
  int32_t v;
  memcpy(&v, payload.data() + 4 * i, sizeof(v));
  return v;
}

// ---------------------------------------------------------------- lifecycle

VirtualDevice::VirtualDevice(std::string path) : VirtualDevice(std::move(path), deferred_start{}) {
  start();
}

VirtualDevice::VirtualDevice(std::string path, deferred_start)
    : path_(std::move(path)), listen_fd_(listen_unix(path_)), wake_fd_(make_wake_fd()) {}

VirtualDevice::~VirtualDevice() {
  stop();
  listen_fd_.reset();
  unlink(path_.c_str());
}

void VirtualDevice::start() { thread_ = std::thread([this] { serve(); }); }

void VirtualDevice::stop() {
  if (!thread_.joinable()) return;
  wake(wake_fd_.get());
  thread_.join();
}

// ---------------------------------------------------------------- test side

void VirtualDevice::fail(uint32_t op, uint32_t request, int err, int times, int32_t result) {
  std::lock_guard lock(mu_);
  failures_.push_back({op, request, err, times, result});
}

void VirtualDevice::clear_failures() {
  std::lock_guard lock(mu_);
  failures_.clear();
}

std::vector<Request> VirtualDevice::records() const {
  std::lock_guard lock(mu_);
  return records_;
}

size_t VirtualDevice::count() const {
  std::lock_guard lock(mu_);
  return count_;
}

void VirtualDevice::clear() {
  std::lock_guard lock(mu_);
  records_.clear();
  count_ = 0;
}

void VirtualDevice::keep_records(bool keep) {
  std::lock_guard lock(mu_);
  keep_ = keep;
  if (!keep) records_.clear();
}

bool VirtualDevice::wait_for_count(size_t n, std::chrono::milliseconds timeout) const {
  return wait_until([&] { return count() >= n; }, timeout);
}

bool VirtualDevice::wait_until(const std::function<bool()> &pred,
                               std::chrono::milliseconds timeout) const {
  return waiter_.wait_until(pred, timeout);
}

bool VirtualDevice::connected() const {
  std::lock_guard lock(mu_);
  return open_ > 0;
}

size_t VirtualDevice::connections() const {
  std::lock_guard lock(mu_);
  return accepted_;
}

bool VirtualDevice::wait_connected(std::chrono::milliseconds timeout) const {
  return wait_until([&] { return connected(); }, timeout);
}

void VirtualDevice::set_observer(Observer observer) {
  std::lock_guard lock(mu_);
  observer_ = std::move(observer);
}

// ---------------------------------------------------------------- serving thread

// One poll over the wake-up descriptor, the listening socket and every open
// connection; a connection is read when it has bytes and dropped on end of
// file, error or a garbled request.
void VirtualDevice::serve() {
  std::list<Connection> conns;
  std::vector<pollfd> fds;
  for (;;) {
    fds.assign({{wake_fd_.get(), POLLIN, 0}, {listen_fd_.get(), POLLIN, 0}});
    for (const Connection &c : conns) fds.push_back({c.fd.get(), POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) break;

    if (fds[1].revents & POLLIN) {
      int fd = accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        conns.push_back({UniqueFd(fd), {}});
        {
          std::lock_guard lock(mu_);
          ++open_;
          ++accepted_;
        }
        waiter_.notify();
      }
    }

    size_t i = 2;
    for (auto it = conns.begin(); it != conns.end(); ++i) {
      // Connections accepted in this turn have no poll entry yet.
      if (i >= fds.size()) break;
      if (fds[i].revents == 0 || receive(*it)) {
        ++it;
        continue;
      }
      it = conns.erase(it);
      {
        std::lock_guard lock(mu_);
        --open_;
      }
      waiter_.notify();
    }
  }
  std::lock_guard lock(mu_);
  open_ = 0;
}

// Reads what the connection has and serves every whole request in it. False
// when the connection is to be dropped. A peer that went away in the middle
// of a request leaves a partial one behind, which is dropped with it.
bool VirtualDevice::receive(Connection &conn) {
  const size_t had = conn.in.size();
  conn.in.resize(had + read_chunk);
  ssize_t n = read(conn.fd.get(), conn.in.data() + had, read_chunk);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
    conn.in.resize(had);
    return true;
  }
  if (n <= 0) return false;
  conn.in.resize(had + static_cast<size_t>(n));

  size_t pos = 0;
  while (conn.in.size() - pos >= sizeof(vdev_request_header)) {
    vdev_request_header head;
    memcpy(&head, conn.in.data() + pos, sizeof(head));
    if (head.length > max_payload) return false;
    if (conn.in.size() - pos - sizeof(head) < head.length) break;
    const uint8_t *body = conn.in.data() + pos + sizeof(head);
    Request req{head.op, head.request, std::vector<uint8_t>(body, body + head.length)};
    pos += sizeof(head) + head.length;
    vdev_reply reply = answer(req);
    if (!send_all(conn.fd.get(), &reply, sizeof(reply))) return false;
  }
  conn.in.erase(conn.in.begin(), conn.in.begin() + static_cast<std::ptrdiff_t>(pos));
  return true;
}

// Decides the reply, records the request, and lets the derived device, the
// observer and the waiters see it, all before the reply goes out: when the
// caller's call returns, the request is visible to the test.
vdev_reply VirtualDevice::answer(const Request &req) {
  vdev_reply reply{req.op == VDEV_OP_WRITE ? static_cast<int32_t>(req.payload.size()) : 0, 0};
  Observer observer;
  {
    std::lock_guard lock(mu_);
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
      if (it->op != req.op || it->request != req.request || it->times == 0) continue;
      reply = {it->result, it->err};
      if (it->times > 0 && --it->times == 0) failures_.erase(it);
      break;
    }
    if (keep_) records_.push_back(req);
    ++count_;
    observer = observer_;
  }
  on_request(req, reply);
  if (observer) observer(req, reply);
  waiter_.notify();
  return reply;
}

}  // namespace sim
