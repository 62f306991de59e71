// A server command that changes the drawing by one pixel, without changing
// the server: it starts the server given on its command line on a device
// root of its own, which is the real root (UISVR_ROOT) but for the panel:
// dev/glcd there is this program, which passes every request on to the real
// panel and its reply back, and flips the lowest bit of one pixel's red in
// one frame on the way.
//
//   pixel_shim FRAME X Y SERVER [ARGS...]
//
// FRAME counts the whole frames the server writes, from 1; (X, Y) is the
// pixel, Y from the top. Its exit status is the server's.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vdev_wire.h"
#include "sim/socket_util.h"

namespace {

volatile sig_atomic_t g_stop = 0;

bool read_all(int fd, void *data, size_t n) {
  auto *p = static_cast<char *>(data);
  while (n > 0) {
    const ssize_t r = read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// The shadow root: every entry of the real one linked, dev/ a folder of
// links but for glcd.
std::string shadow_root(const std::string &real) {
  char tmpl[] = "/tmp/uisvr-shim-XXXXXX";
  const std::string root = mkdtemp(tmpl);
  for (const char *top : {"tmp", "usr", "var"}) symlink((real + "/" + top).c_str(), (root + "/" + top).c_str());
  mkdir((root + "/dev").c_str(), 0755);
  if (DIR *d = opendir((real + "/dev").c_str())) {
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != ".." && name != "glcd")
        symlink((real + "/dev/" + name).c_str(), (root + "/dev/" + name).c_str());
    }
    closedir(d);
  }
  return root;
}

void remove_root(const std::string &root) {
  if (DIR *d = opendir((root + "/dev").c_str())) {
    while (dirent *e = readdir(d)) unlink((root + "/dev/" + e->d_name).c_str());
    closedir(d);
  }
  rmdir((root + "/dev").c_str());
  for (const char *top : {"tmp", "usr", "var"}) unlink((root + "/" + top).c_str());
  rmdir(root.c_str());
}

// One connection of the server to its panel, until either end closes.
void relay(int server, int panel, long frame, size_t at, long *frames) {
  std::vector<uint8_t> payload;
  for (;;) {
    vdev_request_header h{};
    vdev_reply reply{};
    if (!read_all(server, &h, sizeof h)) return;
    payload.resize(h.length);
    if (!read_all(server, payload.data(), h.length)) return;
    if (h.op == VDEV_OP_WRITE && h.length == 61440 && ++*frames == frame) payload[at] ^= 1;
    if (!sim::send_all(panel, &h, sizeof h) || !sim::send_all(panel, payload.data(), payload.size()) ||
        !read_all(panel, &reply, sizeof reply) || !sim::send_all(server, &reply, sizeof reply))
      return;
  }
}

}  // namespace

int main(int argc, char **argv) {
  const char *real = getenv("UISVR_ROOT");
  if (argc < 5 || real == nullptr) {
    fprintf(stderr, "usage: UISVR_ROOT=ROOT pixel_shim FRAME X Y SERVER [ARGS...]\n");
    return 2;
  }
  const long frame = atol(argv[1]);
  const size_t at = 3 * (static_cast<size_t>(atoi(argv[3])) * 160 + static_cast<size_t>(atoi(argv[2])));
  signal(SIGTERM, [](int) { g_stop = 1; });
  signal(SIGPIPE, SIG_IGN);
  const std::string root = shadow_root(real);
  sim::UniqueFd listen_fd = sim::listen_unix(root + "/dev/glcd");
  const pid_t child = fork();
  if (child == 0) {
    setenv("UISVR_ROOT", root.c_str(), 1);
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  long frames = 0;
  int status = 0;
  while (!g_stop && waitpid(child, &status, WNOHANG) == 0) {
    pollfd p{listen_fd.get(), POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    sim::UniqueFd server(accept(listen_fd.get(), nullptr, nullptr));
    sim::UniqueFd panel = sim::connect_unix(std::string(real) + "/dev/glcd");
    if (server && panel) relay(server.get(), panel.get(), frame, at, &frames);
  }
  if (g_stop) {
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
  }
  remove_root(root);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
