// uisvr-devroot: a device root with the virtual hardware running, for
// starting the server by hand on a PC:
//
//   build/sim/uisvr-devroot [--dir DIR] [--phone NUMBER]
//   UISVR_ROOT=<the printed root> build/server/uisvr
//
// Without --dir the root is a fresh temporary directory, removed at the end;
// with it, DIR is made if needed and kept, and so are the images in it. The
// phone number (default 305) is written into the system configuration as
// SIP_LOCAL_PHONE_NUM. Every device request is printed as a line; the
// command ends cleanly on SIGINT or SIGTERM.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "sim/device_root.h"

namespace {

void usage(FILE *to) {
  fprintf(to, "usage: uisvr-devroot [--dir DIR] [--phone NUMBER]\n");
}

const char *op_name(uint32_t op) {
  switch (op) {
    case VDEV_OP_WRITE: return "write";
    case VDEV_OP_IOCTL_PTR: return "ioctl";
    case VDEV_OP_IOCTL_VALUE: return "ioctl-value";
  }
  return "op?";
}

// What a request carries, briefly: a frame by its number, the GPIO record by
// line and value, small ioctl arguments as int32 words, anything else by its
// first bytes.
std::string summary(const char *device, const sim::Request &req, uint64_t frame) {
  char buf[128];
  if (req.op == VDEV_OP_WRITE && req.payload.size() == sim::panel_frame_bytes) {
    snprintf(buf, sizeof(buf), "frame %llu", static_cast<unsigned long long>(frame));
    return buf;
  }
  if (strcmp(device, "gpio") == 0 && req.op == VDEV_OP_IOCTL_PTR &&
      req.request == sim::gpio_set_line_request && req.payload.size() >= 5) {
    snprintf(buf, sizeof(buf), "line %d value %u", req.word(0), req.payload[4]);
    return buf;
  }
  std::string out;
  if (req.op != VDEV_OP_WRITE && req.payload.size() % 4 == 0 && req.payload.size() <= 32) {
    for (size_t i = 0; i < req.payload.size() / 4; ++i) out += (i ? " " : "") + std::to_string(req.word(i));
    return out;
  }
  for (size_t i = 0; i < req.payload.size() && i < 16; ++i) {
    snprintf(buf, sizeof(buf), "%s%02x", i ? " " : "", req.payload[i]);
    out += buf;
  }
  if (req.payload.size() > 16) out += " ...";
  return out;
}

void log_request(const char *device, const sim::Request &req, const vdev_reply &reply,
                 uint64_t frame) {
  std::string result = std::to_string(reply.result);
  if (reply.result < 0) result += std::string(" (") + strerror(reply.err) + ")";
  printf("%-4s %-11s %3u len %5zu [%s] = %s\n", device, op_name(req.op), req.request,
         req.payload.size(), summary(device, req, frame).c_str(), result.c_str());
}

}  // namespace

int main(int argc, char **argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  setvbuf(stderr, nullptr, _IOLBF, 0);

  sim::DeviceRoot::Options options;
  std::string phone = "305";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--dir" || arg == "--phone") && i + 1 < argc) {
      (arg == "--dir" ? options.dir : phone) = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    } else {
      usage(stderr);
      return 2;
    }
  }
  options.syscfg_keys = {{"SIP_LOCAL_PHONE_NUM", phone}};

  // Blocked before any device thread starts, so that every thread inherits
  // the mask and the signals reach only sigwait below.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  try {
    sim::DeviceRoot root(options);
    sim::VirtualPanel &panel = root.panel();
    panel.keep_records(false);
    panel.set_observer([&panel](const sim::Request &req, const vdev_reply &reply) {
      log_request("glcd", req, reply, panel.frame_count());
    });
    root.gpio().keep_records(false);
    root.gpio().set_observer([](const sim::Request &req, const vdev_reply &reply) {
      log_request("gpio", req, reply, 0);
    });
    root.svcctl().set_observer([](const std::string &bytes) {
      printf("svcctl received \"%s\"\n", bytes.c_str());
    });

    printf("device root: %s\n", root.path().c_str());
    printf("start the server with: UISVR_ROOT=%s build/server/uisvr\n", root.path().c_str());

    int sig = 0;
    while (sigwait(&stop_signals, &sig) != 0) {
    }
    printf("stopping on %s\n", strsignal(sig));
  } catch (const std::exception &e) {
    fprintf(stderr, "uisvr-devroot: %s\n", e.what());
    return 1;
  }
  return 0;
}
