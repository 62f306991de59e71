// uisvr-sim: the virtual terminal on a PC. A device root with the virtual
// panel, keypad, backlight line, flash and service controller; the uisvr
// binary running on it as a child; a web page with the live panel and a
// keypad; optionally a client application (the demo) beside the server.
//
// The terminal boots as the real one does: the server starts on the root,
// and "start reboot" on the FIFO tmp/svcctl (the end of a factory reset)
// ends it and starts it again on the same root. Ctrl-C or SIGTERM stops
// everything, children first; none is ever left behind.
#pragma once

#include <string>

namespace simulator {

struct Options {
  std::string dir;            // the device root, kept; empty: a temporary one
  std::string phone = "305";  // SIP_LOCAL_PHONE_NUM
  int port = 8160;            // of the page on 127.0.0.1; 0: any free one
  std::string server;         // the uisvr binary
  std::string demo;           // a client program started once the server listens
  std::string pictures;       // folder of the default pictures (*.bmp)
  int clock_speed = 0;        // UISVR_CLOCK_SPEED for the server; 0: not set
  bool quiet = false;         // server output only on the page, not on stderr
  bool headless = false;      // for programs: prints UISVR_ROOT and the address
  bool manual_clock = false;  // the server's clock moves only by /clock/advance
  std::string record;         // --record FILE: recorded from the start, written there at the end
};

// Runs until SIGINT or SIGTERM; the exit status of the program.
int run(const Options &options);

}  // namespace simulator
