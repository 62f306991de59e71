// The server of the targets that run it whole: uisvr_init in this process on
// the virtual hardware (hardware.h), the manual clock, the loop stepped by
// the target, and the virtual keypad in this process, so that a target can
// send on it. Once per process: module state is process-wide.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "core/uisvr.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/hardware.h"
#include "runtime/control.h"
#include "server/uisvr_init.h"
#include "sim/device_root.h"
#include "sim/virtual_keypad.h"

namespace fuzz {

struct Server {
  std::unique_ptr<sim::VirtualKeypad> keypad;  // in this process: the inputs send on it
  uisvr_ctx *ctx = nullptr;
  std::string socket_path;
};

inline Server &server() {
  static Server s = [] {
    setenv("UISVR_LOG_LEVEL", "1", 0);  // failed system calls only
    Server made;
    app_use_manual_clock();
    sim::DeviceRootOptions options;
    options.syscfg_keys = {{"SIP_LOCAL_PHONE_NUM", "2001"}};
    // Without a reader the reboot request of a factory reset fails at once,
    // instead of leaving a descriptor open for every reset.
    options.svcctl_reader = false;
    std::string root = start_hardware(options);
    made.keypad = std::make_unique<sim::VirtualKeypad>(root + "/dev/kbd");
    app_init(0, nullptr, 0, "uisvr");
    if (uisvr_init() != 0) fail("uisvr_init");
    made.ctx = uisvr_context();
    made.socket_path = root + "/tmp/uisvr.0";
    if (!made.keypad->wait_connected()) fail("the keypad was never opened");
    return made;
  }();
  return s;
}

}  // namespace fuzz
