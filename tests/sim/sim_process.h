// uisvr-sim as a child process, its event stream and raw requests to its
// port: what the simulator's tests share.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace simtest {

using namespace std::chrono_literals;

constexpr auto kTimeout = 10s;  // safety bound of every wait

// A field of the state's JSON: "server" -> running, "boots" -> 2.
inline std::string field(const std::string &json, const std::string &name) {
  std::smatch m;
  std::regex re("\"" + name + "\":(\"([^\"]*)\"|[-0-9]+)");
  if (!std::regex_search(json, m, re)) return {};
  return m[2].matched ? m[2].str() : m[1].str();
}

// The page's event stream, read on a thread of its own.
class EventStream {
 public:
  struct Event {
    std::string name, data;
  };

  explicit EventStream(int port) : client_("127.0.0.1", port) {
    client_.set_read_timeout(60, 0);
    thread_ = std::thread([this] {
      client_.Get("/events", [this](const char *data, size_t n) {
        std::lock_guard lock(mu_);
        buffer_.append(data, n);
        for (size_t end; (end = buffer_.find("\n\n")) != std::string::npos; buffer_.erase(0, end + 2))
          parse(buffer_.substr(0, end));
        changed_.notify_all();
        return !stop_;
      });
    });
  }
  ~EventStream() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    client_.stop();
    thread_.join();
  }

  // Waits until pred holds over the events so far.
  bool wait_until(const std::function<bool(const std::vector<Event> &)> &pred) {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, kTimeout, [&] { return pred(events_); });
  }
  size_t count() {
    std::lock_guard lock(mu_);
    return events_.size();
  }
  // Waits for a "state" event after the first `from` events that satisfies pred;
  // its JSON, or "" on timeout.
  std::string wait_state(size_t from, const std::function<bool(const std::string &)> &pred) {
    std::string found;
    wait_until([&](const std::vector<Event> &events) {
      for (size_t i = from; i < events.size(); ++i)
        if (events[i].name == "state" && pred(events[i].data)) {
          found = events[i].data;
          return true;
        }
      return false;
    });
    return found;
  }
  std::string wait_running(int boots) {
    return wait_state(0, [&](const std::string &s) {
      return field(s, "server") == "running" && field(s, "boots") == std::to_string(boots);
    });
  }

 private:
  void parse(const std::string &block) {
    Event ev;
    size_t pos = 0;
    while (pos < block.size()) {
      size_t end = block.find('\n', pos);
      std::string line = block.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      pos = end == std::string::npos ? block.size() : end + 1;
      if (line.rfind("event: ", 0) == 0) ev.name = line.substr(7);
      else if (line.rfind("data: ", 0) == 0) ev.data += line.substr(6);
    }
    if (!ev.name.empty()) events_.push_back(ev);
  }

  httplib::Client client_;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable changed_;
  std::string buffer_;
  std::vector<Event> events_;
  bool stop_ = false;
};

// One uisvr-sim, on a temporary root and any free port.
class Simulator {
 public:
  explicit Simulator(std::vector<std::string> args) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    args.insert(args.begin(), {UISVR_SIM_BINARY, "--quiet", "--server", UISVR_BINARY});
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test leaves nothing behind
      if (getppid() != parent) _exit(127);
      dup2(out[1], STDOUT_FILENO);
      dup2(out[1], STDERR_FILENO);
      close(out[0]);
      std::vector<char *> argv;
      for (std::string &a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    out_ = out[0];
  }
  ~Simulator() {
    if (pid_ > 0) stop();
    close(out_);
  }

  // Waits for an output line matching `re`; its first group, or "".
  std::string wait_line(const std::string &re) {
    const std::regex pattern(re);
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    for (;;) {
      for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        output_ += line + "\n";
        std::smatch m;
        if (std::regex_search(line, m, pattern)) return m.size() > 1 ? m[1].str() : line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{out_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char buf[4096];
      ssize_t n = read(out_, buf, sizeof(buf));
      if (n <= 0) return {};
      pending_.append(buf, static_cast<size_t>(n));
    }
  }
  // Starts up: the root and the page's port.
  void started() {
    root = wait_line("device root (\\S+)");
    ASSERT_FALSE(root.empty()) << output_;
    port = std::stoi("0" + wait_line("(?:page|automation) http://127\\.0\\.0\\.1:(\\d+)/"));
    ASSERT_GT(port, 0) << output_;
  }
  // SIGTERM, and its exit status.
  int stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return status;
  }
  // SIGTERM; true when it ended within `bound` (it is killed otherwise).
  bool stop_within(std::chrono::milliseconds bound) {
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    for (;;) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return false;
      }
      poll(nullptr, 0, 20);  // a bounded poll for its end
    }
    pid_ = 0;
    return true;
  }
  const std::string &output() const { return output_; }

  std::string root;
  int port = 0;

 private:
  pid_t pid_ = 0;
  int out_ = -1;
  std::string pending_, output_;
};

// A request written as it stands on a connection of its own to the page's
// port; the connection stays open until the object goes.
class RawRequest {
 public:
  RawRequest(int port, const std::string &text) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0)
      (void)!::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
  }
  ~RawRequest() { close(fd_); }
  RawRequest(const RawRequest &) = delete;
  RawRequest &operator=(const RawRequest &) = delete;

  // More bytes of the request.
  void send(const std::string &text) { (void)!::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }

  // The status code of the answer, and its body when it has a length; 0
  // when no answer came within the safety time.
  int status(std::string *body = nullptr) { return status_within(kTimeout, body); }
  // The same, waiting at most `bound` for it.
  int status_within(std::chrono::milliseconds bound, std::string *body = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    auto complete = [&] {
      const size_t end = got_.find("\r\n\r\n");
      if (end == std::string::npos) return false;
      std::smatch m;
      const std::string head = got_.substr(0, end);
      if (!std::regex_search(head, m, std::regex("Content-Length: (\\d+)", std::regex::icase))) return true;
      return got_.size() >= end + 4 + std::stoul(m[1].str());
    };
    while (!complete()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return 0;
      char buf[4096];
      ssize_t n = recv(fd_, buf, sizeof(buf), 0);
      if (n <= 0) break;
      got_.append(buf, static_cast<size_t>(n));
    }
    if (body != nullptr) body->assign(got_, std::min(got_.size(), got_.find("\r\n\r\n") + 4));
    return got_.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(got_.c_str() + 9) : 0;
  }

 private:
  int fd_ = -1;
  std::string got_;
};

inline std::string post(int port, const std::string &path, const std::string &headers) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
         headers + "\r\n";
}

}  // namespace simtest
