// What the web page shows, kept as it changes: the frame on the panel, the
// terminal's state (panel look, backlight, the server process) and a log of
// the device requests, keys and server output. The device threads and the
// supervisor publish into it; each page's event stream takes out what is new
// since it last looked.
//
// Publishing is cheap (a copy under a lock, then a wake-up), because the
// virtual devices call it while the server waits for their reply. A slow
// page never holds anyone up: it skips frames and sees only the latest.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/simulator/server_line.h"

namespace simulator {

struct LogLine {
  uint64_t id = 0;     // 1, 2, ... in order of arrival
  int64_t ms = 0;      // since the simulator started
  std::string source;  // "glcd", "gpio", "kbd", "svcctl", "uisvr", "sim"
  std::string text;
  LineKind kind = LineKind::info;  // an error, a debug line of the server, or neither
  std::string level;               // of a server line (ServerLine::level); empty for the others
};

struct TerminalState {
  std::string panel = "off";             // panel_mode_name()
  bool levels_known = false;
  std::array<uint32_t, 3> levels{};      // the last dot-current levels
  int backlight = -1;                    // GPIO line 7: 1, 0, -1 never set
  std::string server = "starting";       // "starting", "running", "not answering", "rebooting", "stopped"
  int pid = 0;                           // of the running server, 0 when none
  bool started_up = false;               // this server switched the backlight on (not in the JSON)
  int boots = 0;                         // server starts so far
  uint64_t frames = 0;                   // frames the panel accepted
  int clock_speed = 1;                   // UISVR_CLOCK_SPEED given to the server
  int volume_box = -1;                   // level of the volume icon the server shows; -1 none
  bool manual_clock = false;             // the clock moves only by /clock/advance
  std::string root;                      // the device root
  std::vector<uint8_t> keys_down;        // press codes of the keys held on the keypad now, first pressed first
  int reset_presses = 0;                 // presses of the reset key so far
  bool reset_down = false;               // the reset key is held
  std::chrono::steady_clock::time_point reset_down_at{};  // when it was pressed
  int64_t reset_advanced_ms = 0;         // on the manual clock: how far the clock moved since
};

// The page's JSON of the state (the reset key's hold as it stands at `now`)
// and of log lines.
std::string state_json(const TerminalState &state,
                       std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
std::string log_json(const std::vector<LogLine> &lines);
std::string strings_json(const std::vector<std::string> &strings);  // an array of strings
std::string clock_json(int64_t clock_ms);                           // {"clockMs": N}

// A frame the panel accepted, with the panel's count of frames at it.
struct PanelFrame {
  std::vector<uint8_t> bytes;  // empty before the first
  uint64_t count = 0;
};

class EventHub {
 public:
  EventHub();

  void log(std::string source, std::string text, LineKind kind = LineKind::info, std::string level = {});
  void error(std::string source, std::string text) { log(std::move(source), std::move(text), LineKind::error); }
  // A frame the panel accepted, its count of frames with it.
  void set_frame(const std::vector<uint8_t> &frame, uint64_t count);
  // A line the server wrote to the service controller's FIFO.
  void add_svcctl_line(std::string line);
  // Changes the state under the hub's lock; the pages see the result.
  void update_state(const std::function<void(TerminalState &)> &change);

  TerminalState state() const;
  std::vector<uint8_t> frame() const;  // the latest; empty before the first
  std::vector<LogLine> recent_log(size_t n) const;
  std::vector<LogLine> log_after(uint64_t id) const;  // the lines kept with a greater id
  std::vector<std::string> svcctl_lines() const;

  PanelFrame latest_frame() const;
  // Waits until the panel's count of frames is above `after`; the frame
  // then, or nullopt at the deadline or once the hub is closed.
  std::optional<PanelFrame> wait_frame(uint64_t after, std::chrono::steady_clock::time_point deadline);

  // Where one page's stream stands.
  struct Cursor {
    uint64_t log_id = 0;     // last line sent
    uint64_t frame_seq = 0;  // last frame sent
    uint64_t state_seq = 0;  // last state sent
  };
  // What is newer than a cursor.
  struct Update {
    std::vector<LogLine> lines;
    std::optional<TerminalState> state;
    std::optional<std::vector<uint8_t>> frame;
    bool empty() const { return lines.empty() && !state && !frame; }
  };

  // A cursor for a new page: it first gets the last `history` log lines, the
  // state and the frame.
  Cursor start_cursor(size_t history) const;
  // Waits up to `timeout` for something newer than *cursor and moves the
  // cursor past it. nullopt once the hub is closed.
  std::optional<Update> next(Cursor *cursor, std::chrono::milliseconds timeout);

  // Waits for `time`, or less once the hub is closed; false then.
  bool sleep_unless_closed(std::chrono::milliseconds time);

  // Ends every stream: next() gives nullopt from now on.
  void close();

 private:
  static constexpr size_t max_lines = 2000;
  static constexpr size_t max_svcctl_lines = 500;

  const std::chrono::steady_clock::time_point start_;
  mutable std::mutex mu_;  // guards the members below
  std::condition_variable changed_;
  std::deque<LogLine> lines_;
  uint64_t next_line_id_ = 1;
  std::vector<uint8_t> frame_;
  uint64_t frame_seq_ = 0;
  uint64_t frame_count_ = 0;  // the panel's, at frame_
  std::deque<std::string> svcctl_;
  TerminalState state_;
  uint64_t state_seq_ = 1;
  bool closed_ = false;
};

}  // namespace simulator
