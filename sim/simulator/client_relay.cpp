#include "sim/simulator/client_relay.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <vector>

namespace simulator {

namespace {

using std::chrono::steady_clock;

// How long a client's bytes may take to be read by the server; only a
// server that stopped reading reaches it.
constexpr auto send_bound = std::chrono::seconds(10);
constexpr int send_poll_ms = 5;

sim::UniqueFd connect_to(const std::string &path) {
  sim::UniqueFd fd = sim::connect_unix(path);
  if (fd) fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  return fd;
}

// Bytes sent on `fd` that its peer has not read yet.
int unread_by_peer(int fd) {
  int n = 0;
  return ioctl(fd, SIOCOUTQ, &n) < 0 ? 0 : n;
}

bool is_socket(const std::string &path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

int watch_folder_of(const std::string &path) {
  const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0) return -1;
  const std::string folder = path.substr(0, path.rfind('/'));
  if (inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
    close(fd);
    return -1;
  }
  return fd;
}

ClientRelay::ClientRelay(rec::Recorder &recorder, std::string path)
    : recorder_(recorder), path_(path), server_path_(path + ".server"), own_path_(path + ".relay") {}

ClientRelay::~ClientRelay() { stop(); }

bool ClientRelay::start(std::string *error) {
  try {
    listen_fd_ = sim::listen_unix(own_path_);
    wake_fd_ = sim::make_wake_fd();
  } catch (const std::exception &e) {
    *error = std::string("cannot listen for the clients: ") + e.what();
    return false;
  }
  fcntl(listen_fd_.get(), F_SETFL, fcntl(listen_fd_.get(), F_GETFL) | O_NONBLOCK);
  thread_ = std::thread([this] { serve(); });
  return true;
}

void ClientRelay::stop() {
  if (stopping_.exchange(true)) return;
  if (wake_fd_) sim::wake(wake_fd_.get());
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mu_);
  pairs_.clear();
  listen_fd_.reset();
  // Ours is at one of the two names; the server's second name goes too.
  unlink(named_ ? path_.c_str() : own_path_.c_str());
  unlink(server_path_.c_str());
}

void ClientRelay::release_name() {
  // Our socket leaves the name; the server that ended leaves its second one,
  // and its first when it never had ours: take_over() must find the new
  // server's socket there, not the old one's.
  if (named_ && rename(path_.c_str(), own_path_.c_str()) == 0) named_ = false;
  unlink(server_path_.c_str());
  if (is_socket(path_) && !connect_to(path_)) unlink(path_.c_str());
}

bool ClientRelay::take_over(int watch_fd, std::chrono::milliseconds wait, std::string *error) {
  const auto deadline = steady_clock::now() + wait;
  while (!is_socket(path_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
    pollfd p{watch_fd, POLLIN, 0};
    if (left.count() <= 0 || watch_fd < 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      if (is_socket(path_)) break;
      *error = "the server did not listen at " + path_ + " within " + std::to_string(wait.count()) + " ms";
      return false;
    }
    char events[4096];
    while (read(watch_fd, events, sizeof events) > 0) {
    }
  }
  if (link(path_.c_str(), server_path_.c_str()) < 0 || rename(own_path_.c_str(), path_.c_str()) < 0) {
    *error = "cannot take over " + path_ + ": " + strerror(errno);
    return false;
  }
  named_ = true;
  return true;
}

// ---------------------------------------------------------------- the thread

void ClientRelay::serve() {
  while (!stopping_) {
    std::vector<pollfd> fds{{wake_fd_.get(), POLLIN, 0}, {listen_fd_.get(), POLLIN, 0}};
    std::vector<Pair *> owners{nullptr, nullptr};
    {
      std::lock_guard lock(mu_);
      for (Pair &p : pairs_) {
        short ce = p.client_done ? 0 : POLLIN;
        if (!p.to_client.empty()) ce |= POLLOUT;
        // A client that is done is not watched: its hang-up would be
        // reported again and again.
        fds.push_back({ce != 0 ? p.client.get() : -1, ce, 0});
        owners.push_back(&p);
        if (p.server) {
          fds.push_back({p.server.get(), POLLIN, 0});
          owners.push_back(nullptr);  // the server's side: drained in a turn
        }
      }
    }
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) {
      uint64_t n;
      (void)!read(wake_fd_.get(), &n, sizeof n);
    }
    if (stopping_) return;
    if (fds[1].revents & POLLIN) accept_client();
    bool server_spoke = false;
    for (size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      if (owners[i] == nullptr) {
        server_spoke = true;
        continue;
      }
      if (fds[i].revents & POLLOUT) flush(*owners[i]);
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) client_readable(*owners[i]);
    }
    if (server_spoke && !recorder_.turn_unless(stopping_, [this] { drain(); })) return;
    std::lock_guard lock(mu_);
    pairs_.remove_if([](const Pair &p) { return !p.server && (p.to_client.empty() || p.client_done); });
  }
}

void ClientRelay::accept_client() {
  for (;;) {
    sim::UniqueFd client(accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!client) return;
    const bool taken = recorder_.turn_unless(stopping_, [&] {
      sim::UniqueFd server;
      rec::Event e;
      e.kind = rec::Kind::connect;
      {
        std::lock_guard lock(mu_);
        e.conn = next_id_++;
      }
      recorder_.input(e, [&] {
        server = connect_to(server_path_);
        if (!server) return;
        std::lock_guard lock(mu_);
        pairs_.push_back({e.conn, std::move(client), std::move(server), {}, false});
      });
    });
    if (!taken) return;  // stopping: the client goes with the relay
  }
}

void ClientRelay::client_readable(Pair &p) {
  char buf[65536];
  const ssize_t n = recv(p.client.get(), buf, sizeof buf, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  recorder_.turn_unless(stopping_, [&] {
    rec::Event e;
    e.conn = p.id;
    if (n <= 0) {
      e.kind = rec::Kind::close;
      recorder_.input(e, [&] {
        std::lock_guard lock(mu_);
        p.client_done = true;
        p.server.reset();
      });
      return;
    }
    e.kind = rec::Kind::send;
    e.bytes.assign(buf, buf + n);
    recorder_.input(e, [&] { send_to_server(p, buf, static_cast<size_t>(n)); });
  });
}

// Within the turn: writes the bytes and waits until the server has read
// them all; meanwhile what it sends is drained, since a server with
// packets queued for a client reads nothing more from it until they are out.
void ClientRelay::send_to_server(Pair &p, const char *data, size_t n) {
  const auto deadline = steady_clock::now() + send_bound;
  int fd;
  {
    std::lock_guard lock(mu_);
    fd = p.server.get();
  }
  while (fd >= 0 && steady_clock::now() < deadline) {
    if (n > 0) {
      const ssize_t w = send(fd, data, n, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (w < 0 && errno != EAGAIN && errno != EINTR) return;
      if (w > 0) {
        data += w;
        n -= static_cast<size_t>(w);
      }
    }
    if (n == 0 && unread_by_peer(fd) == 0) return;
    drain();
    pollfd pf{fd, static_cast<short>(n > 0 ? POLLOUT : 0), 0};
    poll(&pf, 1, send_poll_ms);
  }
}

void ClientRelay::flush(Pair &p) {
  std::lock_guard lock(mu_);
  if (p.to_client.empty()) return;
  const ssize_t w = send(p.client.get(), p.to_client.data(), p.to_client.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (w > 0) p.to_client.erase(0, static_cast<size_t>(w));
  else if (w < 0 && errno != EAGAIN && errno != EINTR) p.to_client.clear();  // the client is gone
}

void ClientRelay::drain() {
  bool more = false;
  {
    std::lock_guard lock(mu_);
    for (Pair &p : pairs_) more |= drain_pair(p);
  }
  if (more) sim::wake(wake_fd_.get());
}

// With mu_ held: true when something is to be written to the client.
bool ClientRelay::drain_pair(Pair &p) {
  char buf[65536];
  while (p.server) {
    const ssize_t n = recv(p.server.get(), buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) {
      recorder_.hangup(p.id);
      p.server.reset();
      break;
    }
    recorder_.packet(p.id, buf, static_cast<size_t>(n));
    if (!p.client_done) p.to_client.append(buf, static_cast<size_t>(n));
  }
  return !p.to_client.empty() || !p.server;
}

}  // namespace simulator
