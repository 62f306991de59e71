/*
 * Plays the terminal around one server process: device files laid out from the recording, virtual
 * panel, GPIO and keypad, a manual clock, and the clients' sockets. Inputs go in through methods
 * such as boot, key, send and advance. What the server does comes back through device observers
 * and through reading the sockets; both append to outputs_ under mu_, and take_outputs hands the
 * list over. boot must come first, since advance and settle need a server connected to the clock.
 * settle belongs between an input and take_outputs, or late outputs would fall into the next step.
 */
#include "replay/terminal.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <string_view>
#include <stdexcept>

#include "sim/virtual_panel.h"

namespace replay {

namespace {

using std::chrono::steady_clock;
namespace detail = uisvr::testkit::detail;

constexpr auto stop_grace = std::chrono::milliseconds(3000);  // as the simulator gives a rebooting server
constexpr size_t log_limit = 2 << 20;
constexpr int poll_ms = 5;
constexpr int max_round_trips = 10000;

// The start state's files a replay lays out, and the partition each sizes.
const std::set<std::string> &known_files() {
  // Built once, on the first call. The constructor turns down a recording that names a path
  // outside this list.
  static const std::set<std::string> files = {
      "usr/etc/icon/startup.bmp", "usr/etc/icon/wallpaper.bmp", "usr/etc/icon/title.bmp",
      "usr/etc/icon/mute.bmp",    "usr/etc/icon/call.bmp",      "dev/fla5",
      "dev/fla6",                 "dev/fla7",                   "dev/syscfg",
      "dev/hwinfo"};
  return files;
}

size_t recorded_size(const rec::Recording &r, const std::string &path) {
  for (const rec::File &f : r.files)
    if (f.path == path) return r.blobs[f.blob].size();
  return 0;  // not in the recording: the partition is left out, as it was
}

// The partitions get the sizes of the recorded contents that lay_out later writes into them.
sim::DeviceRootOptions root_options(const rec::Recording &r) {
  sim::DeviceRootOptions o;
  o.fla5 = recorded_size(r, "dev/fla5");
  o.fla6 = recorded_size(r, "dev/fla6");
  o.fla7 = recorded_size(r, "dev/fla7");
  o.syscfg = recorded_size(r, "dev/syscfg");
  o.hwinfo = recorded_size(r, "dev/hwinfo");
  return o;
}

// What the peer has not yet taken from the socket. send only asks whether it is zero, and a failed
// ioctl counts as zero.
int unread_by_peer(int fd) {
  int n = 0;
  return ioctl(fd, SIOCOUTQ, &n) < 0 ? 0 : n;
}

// A command's program as the shell finds it: a name without a slash is
// looked for along PATH.
std::string program_path(const std::string &name) {
  const char *path = getenv("PATH");
  if (name.find('/') != std::string::npos || path == nullptr) return name;
  // An empty entry stands for the current directory: "/usr/bin::/bin" is tried as /usr/bin, then
  // ".", then /bin.
  for (std::string_view dirs(path); !dirs.empty();) {
    const size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  // Not found: the name goes back unchanged, and starting it is left to fail with its own message.
  return name;
}

}  // namespace

Terminal::Terminal(const rec::Recording &r, std::vector<std::string> server, std::chrono::milliseconds wait)
    : command_(std::move(server)), wait_(wait) {
  if (command_.empty()) throw std::invalid_argument("no server command");
  command_[0] = program_path(command_[0]);
  // Checked before the device root is made, so a start state with an unknown path is refused
  // before anything is written.
  for (const rec::File &f : r.files)
    if (known_files().count(f.path) == 0)
      throw std::invalid_argument("the start state names " + f.path + ", which is not a picture or partition");
  root_ = std::make_unique<sim::DeviceRoot>(root_options(r));
  lay_out(r);
  root_->panel().keep_records(false);
  root_->gpio().keep_records(false);
  // The observers are set before boot can start a server, so its very first requests are recorded
  // too.
  root_->panel().set_observer(
      [this](const sim::Request &req, const vdev_reply &reply) { on_device(rec::Device::panel, req, reply); });
  root_->gpio().set_observer(
      [this](const sim::Request &req, const vdev_reply &reply) { on_device(rec::Device::gpio, req, reply); });
  clock_ = std::make_unique<detail::ClockLink>(root_->file("/tmp/replay-clock"));
  log_ = std::make_unique<detail::OutputLog>(root_->file("/tmp/uisvr.log"), log_limit);
}

// The log is finished last, after the server has stopped, so that what it prints on its way out
// can still be taken.
Terminal::~Terminal() {
  for (auto &[id, fd] : clients_) ::close(fd);
  server_.stop(stop_grace);
  log_->finish();
}

// Throws runtime_error when a file cannot be written. run reports that as a failed set-up, unlike
// the constructor's invalid_argument, which blames the recording.
void Terminal::lay_out(const rec::Recording &r) {
  for (const rec::File &f : r.files) {
    const std::vector<uint8_t> &bytes = r.blobs[f.blob];
    std::ofstream out(root_->file(f.path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + root_->file(f.path));
  }
}

void Terminal::on_device(rec::Device device, const sim::Request &req, const vdev_reply &reply) {
  rec::Event e;
  // Only a panel write of exactly one frame's size is a frame; a shorter or longer one is an
  // ordinary device request and is compared byte by byte as such.
  e.kind = device == rec::Device::panel && req.op == VDEV_OP_WRITE && req.payload.size() == sim::panel_frame_bytes
               ? rec::Kind::frame
               : rec::Kind::device;
  e.device = device;
  e.op = req.op;
  e.request = req.request;
  e.result = reply.result;
  e.err = reply.err;
  e.bytes = req.payload;
  // The event is built before the lock is taken, so mu_ is held just for the append.
  std::lock_guard lock(mu_);
  outputs_.push_back(std::move(e));
}

bool Terminal::boot(std::string *error) {
  // A recording can hold several boots. The clients' sockets are left open here; the next
  // read_clients finds them closed by the old server and records the hang-ups.
  if (server_.running()) server_.stop(stop_grace);
  try {
    std::vector<std::string> args(command_.begin() + 1, command_.end());
    server_.start(command_[0], args, {"UISVR_CLOCK_SOCKET=" + clock_->path()}, log_->writer());
  } catch (const std::exception &e) {
    *error = e.what();
    return false;
  }
  // The clock connection shows that the server is up. On failure the message tells a server that
  // still runs without connecting from one that ended early.
  if (!clock_->accept_server(server_.end_fd(), wait_)) {
    *error = server_.running() ? "the server did not connect to its clock within " +
                                     std::to_string(wait_.count()) + " ms"
                               : "the server " + detail::describe_status(server_.status()) +
                                     " before it connected to its clock";
    return false;
  }
  return true;
}

bool Terminal::key(uint8_t code, std::string *error) {
  // A key sent before the server has the keypad open would find no reader, so the connection is
  // waited for first.
  if (root_->keypad().wait_connected(wait_) && root_->keypad().send(code)) return true;
  *error = "no server reads the keypad";
  return false;
}

bool Terminal::connect(uint32_t conn, std::string *error) {
  const std::string path = root_->file("/tmp/uisvr.0");
  sim::UniqueFd fd = sim::connect_unix(path);
  if (!fd) {
    *error = "cannot connect to " + path + ": " + strerror(errno);
    return false;
  }
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  // From here clients_ owns the descriptor; close, read_clients or the destructor closes it.
  clients_[conn] = fd.release();
  return true;
}

bool Terminal::send(uint32_t conn, const std::vector<uint8_t> &bytes, std::string *error) {
  auto it = clients_.find(conn);
  if (it == clients_.end()) {
    *error = "client " + std::to_string(conn) + " is not connected (the server closed it)";
    return false;
  }
  const int fd = it->second;
  const uint8_t *data = bytes.data();
  size_t n = bytes.size();
  // One deadline covers both writing the bytes and waiting until the server has read them.
  const auto deadline = steady_clock::now() + wait_;
  // A server with packets queued for a client reads nothing more from it
  // until they are out: they are read meanwhile.
  while (steady_clock::now() < deadline) {
    if (n > 0) {
      // MSG_NOSIGNAL turns a write to a closed socket into an EPIPE error; without it SIGPIPE
      // would end the whole replay. A full socket gives EAGAIN and is tried again in the next
      // round.
      const ssize_t w = ::send(fd, data, n, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (w < 0 && errno != EAGAIN && errno != EINTR) {
        *error = "client " + std::to_string(conn) + " cannot send: " + strerror(errno);
        return false;
      }
      if (w > 0) {
        // A write can be partial: if 4 of 10 bytes go out, the next round starts at the fifth with
        // 6 left.
        data += w;
        n -= static_cast<size_t>(w);
      }
    }
    // Written is not enough: the server must also have taken the bytes from the socket, or settle
    // could find it quiet before it has seen them.
    if (n == 0 && unread_by_peer(fd) == 0) return true;
    read_clients();
    // With nothing left to write no event is asked for, and poll serves as a pause of up to 5 ms
    // before the queue is looked at again.
    pollfd p{fd, static_cast<short>(n > 0 ? POLLOUT : 0), 0};
    poll(&p, 1, poll_ms);
  }
  *error = "the server did not read client " + std::to_string(conn) + "'s bytes within " +
           std::to_string(wait_.count()) + " ms";
  return false;
}

void Terminal::close(uint32_t conn) {
  auto it = clients_.find(conn);
  // The server may have hung up first, in which case read_clients has already removed the client
  // and there is nothing to do.
  if (it == clients_.end()) return;
  ::close(it->second);
  clients_.erase(it);
}

// Gives the server's clock after the move, or -1 with *error. An ms of 0 leaves the clock where it
// is and just waits for the answer, which settle uses.
int64_t Terminal::advance(int64_t ms, std::string *error) {
  const int64_t now = clock_->request(ms, wait_);
  if (now >= 0) return now;
  *error = now == detail::no_answer ? "the server did not answer its clock within " + std::to_string(wait_.count()) +
                                          " ms" + (server_.running() ? "" : " (it " +
                                                   detail::describe_status(server_.status()) + ")")
                                    : "the server refused to move its clock on " + std::to_string(ms) + " ms";
  return -1;
}

void Terminal::read_clients() {
  char buf[65536];
  // The iterator stays on a client after a packet, so each one is read until nothing is waiting.
  // 70000 bytes may arrive as several events, which the comparison joins again.
  for (auto it = clients_.begin(); it != clients_.end();) {
    const ssize_t n = recv(it->second, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      ++it;
      continue;
    }
    rec::Event e;
    e.conn = it->first;
    if (n > 0) {
      e.kind = rec::Kind::packet;
      e.bytes.assign(buf, buf + n);
    } else {
      // Both an orderly end (0 bytes) and an error such as a reset count as the server closing the
      // client.
      e.kind = rec::Kind::hangup;
      ::close(it->second);
      // erase gives the next client; the client number was copied into the event before, as the
      // entry is gone now.
      it = clients_.erase(it);
    }
    std::lock_guard lock(mu_);
    outputs_.push_back(std::move(e));
  }
}

bool Terminal::settle(std::string *error) {
  int quiet = 0;
  // At least two rounds, then on until one brings no new output. If round 0 brings a frame and
  // round 1 nothing, it ends after two; if both bring something, a third is needed.
  for (int round = 0; round < max_round_trips && (round < 2 || quiet == 0); ++round) {
    size_t before;
    {
      // The lock ends with this block, because read_clients and the observers take mu_ themselves
      // while the round goes on.
      std::lock_guard lock(mu_);
      before = outputs_.size();
    }
    if (advance(0, error) < 0) return false;
    read_clients();
    std::lock_guard lock(mu_);
    quiet = outputs_.size() == before ? quiet + 1 : 0;
  }
  return true;
}

void Terminal::fail_next(rec::Device device, uint32_t op, uint32_t request, int32_t result, int32_t err) {
  // The casts give both branches the common base type, which the conditional needs. Mind the order
  // below: fail takes err before result, the reverse of this method's parameters, and a swap would
  // still compile.
  sim::VirtualDevice &d = device == rec::Device::gpio ? static_cast<sim::VirtualDevice &>(root_->gpio())
                                                      : static_cast<sim::VirtualDevice &>(root_->panel());
  d.fail(op, request, err, 1, result);
}

std::vector<rec::Event> Terminal::take_outputs() {
  std::lock_guard lock(mu_);
  std::vector<rec::Event> out = std::move(outputs_);
  // A vector that was moved from is valid but its contents are unspecified; clearing makes sure
  // that the next step starts empty.
  outputs_.clear();
  return out;
}

// Everything received so far, not just what is new since the last call.
std::string Terminal::fifo() { return root_->svcctl().received(); }

bool Terminal::wait_fifo(size_t n) { return root_->svcctl().wait_for_bytes(n, wait_); }

std::string Terminal::server_log() { return log_->end(20, 8192); }

}  // namespace replay
