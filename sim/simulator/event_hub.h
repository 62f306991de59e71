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

namespace simulator {

struct LogLine {
  uint64_t id = 0;     // 1, 2, ... in order of arrival
  int64_t ms = 0;      // since the simulator started
  std::string source;  // "glcd", "gpio", "kbd", "svcctl", "uisvr", "sim"
  std::string text;
};

struct TerminalState {
  std::string panel = "off";             // panel_mode_name()
  bool levels_known = false;
  std::array<uint32_t, 3> levels{};      // the last dot-current levels
  int backlight = -1;                    // GPIO line 7: 1, 0, -1 never set
  std::string server = "starting";       // "starting", "running", "rebooting", "stopped"
  int pid = 0;                           // of the running server, 0 when none
  int boots = 0;                         // server starts so far
  uint64_t frames = 0;                   // frames the panel accepted
  int clock_speed = 1;                   // UISVR_CLOCK_SPEED given to the server
  int volume_box = -1;                   // level of the volume icon the server shows; -1 none
  std::string root;                      // the device root
};

std::string state_json(const TerminalState &state);

class EventHub {
 public:
  EventHub();

  void log(std::string source, std::string text);
  void set_frame(const std::vector<uint8_t> &frame);
  // Changes the state under the hub's lock; the pages see the result.
  void update_state(const std::function<void(TerminalState &)> &change);

  TerminalState state() const;
  std::vector<uint8_t> frame() const;  // the latest; empty before the first
  std::vector<LogLine> recent_log(size_t n) const;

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

  // Ends every stream: next() gives nullopt from now on.
  void close();

 private:
  static constexpr size_t max_lines = 2000;

  const std::chrono::steady_clock::time_point start_;
  mutable std::mutex mu_;  // guards the members below
  std::condition_variable changed_;
  std::deque<LogLine> lines_;
  uint64_t next_line_id_ = 1;
  std::vector<uint8_t> frame_;
  uint64_t frame_seq_ = 0;
  TerminalState state_;
  uint64_t state_seq_ = 1;
  bool closed_ = false;
};

}  // namespace simulator
