/*
 * Keeps the latest frame, the state, a bounded log and the service controller's lines behind one
 * mutex, and turns what the page needs into JSON. Publishers of log lines, frames and state change
 * their part under the lock, raise its counter and then wake the waiters; next() compares the
 * counters with a page's cursor and copies out what is newer. As the position lives in the cursor,
 * pages read independently, and a late one gets the current frame and state, not those in between.
 */
#include "sim/simulator/event_hub.h"

#include <nlohmann/json.hpp>

#include "sim/simulator/key_state.h"

namespace simulator {

namespace {

// Text that is not valid UTF-8 (a server's stray bytes) is written with
// U+FFFD in place of each bad byte, never refused.
std::string dump(const nlohmann::json &j) {
  // Indent -1 keeps the text on one line, and false leaves non-ASCII characters as they are, not
  // escaped.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string state_json(const TerminalState &s, std::chrono::steady_clock::time_point now) {
  nlohmann::json j = {{"panel", s.panel},
                      {"levels", nullptr},
                      {"backlight", s.backlight},
                      {"server", s.server},
                      {"pid", s.pid},
                      {"boots", s.boots},
                      {"frames", s.frames},
                      {"clockSpeed", s.clock_speed},
                      {"manualClock", s.manual_clock},
                      {"volumeBox", nullptr},
                      {"root", s.root},
                      {"keysDown", s.keys_down},
                      {"resetHold", nullptr}};
  if (s.levels_known) j["levels"] = s.levels;
  if (s.reset_down) j["resetHold"] = {{"press", s.reset_presses}, {"heldMs", reset_held_ms(s, now)}};
  if (s.volume_box >= 0) j["volumeBox"] = s.volume_box;
  return dump(j);
}

std::string log_json(const std::vector<LogLine> &lines) {
  nlohmann::json j = nlohmann::json::array();
  for (const LogLine &l : lines) {
    nlohmann::json line = {
        {"id", l.id}, {"ms", l.ms}, {"src", l.source}, {"text", l.text}, {"kind", line_kind_name(l.kind)}};
    if (!l.level.empty()) line["level"] = l.level;
    j.push_back(std::move(line));
  }
  return dump(j);
}

std::string strings_json(const std::vector<std::string> &strings) { return dump(strings); }

std::string clock_json(int64_t clock_ms) { return dump({{"clockMs", clock_ms}}); }

EventHub::EventHub() : start_(std::chrono::steady_clock::now()) {}

void EventHub::log(std::string source, std::string text, LineKind kind, std::string level) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start_).count();
  {
    std::lock_guard lock(mu_);
    // The id is given under the same lock as the push, so ids rise along the deque and back()
    // holds the greatest, which next() relies on.
    lines_.push_back({next_line_id_++, ms, std::move(source), std::move(text), kind, std::move(level)});
    if (lines_.size() > max_lines) lines_.pop_front();
  }
  changed_.notify_all();
}

void EventHub::set_frame(const std::vector<uint8_t> &frame, uint64_t count) {
  {
    std::lock_guard lock(mu_);
    frame_ = frame;
    // frame_seq_ counts the calls here and tells next() of a new frame; the caller's own count is
    // kept apart for wait_frame().
    ++frame_seq_;
    frame_count_ = count;
    state_.frames = count;
    ++state_seq_;
  }
  changed_.notify_all();
}

// No wake-up here: none of the waits looks at these lines, which are fetched with svcctl_lines().
void EventHub::add_svcctl_line(std::string line) {
  std::lock_guard lock(mu_);
  svcctl_.push_back(std::move(line));
  if (svcctl_.size() > max_svcctl_lines) svcctl_.pop_front();
}

void EventHub::update_state(const std::function<void(TerminalState &)> &change) {
  {
    std::lock_guard lock(mu_);
    // `change` runs with mu_ held, so it must not call the hub back: the mutex is not recursive
    // and the thread would deadlock.
    change(state_);
    ++state_seq_;
  }
  changed_.notify_all();
}

TerminalState EventHub::state() const {
  std::lock_guard lock(mu_);
  return state_;
}

std::vector<uint8_t> EventHub::frame() const {
  std::lock_guard lock(mu_);
  return frame_;
}

std::vector<LogLine> EventHub::recent_log(size_t n) const {
  std::lock_guard lock(mu_);
  size_t from = lines_.size() > n ? lines_.size() - n : 0;
  return {lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.end()};
}

std::vector<LogLine> EventHub::log_after(uint64_t id) const {
  std::lock_guard lock(mu_);
  std::vector<LogLine> out;
  for (const LogLine &line : lines_)
    if (line.id > id) out.push_back(line);
  return out;
}

std::vector<std::string> EventHub::svcctl_lines() const {
  std::lock_guard lock(mu_);
  return {svcctl_.begin(), svcctl_.end()};
}

PanelFrame EventHub::latest_frame() const {
  std::lock_guard lock(mu_);
  return {frame_, frame_count_};
}

std::optional<PanelFrame> EventHub::wait_frame(uint64_t after, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mu_);
  changed_.wait_until(lock, deadline, [&] { return closed_ || frame_count_ > after; });
  if (closed_ || frame_count_ <= after) return std::nullopt;
  return PanelFrame{frame_, frame_count_};
}

EventHub::Cursor EventHub::start_cursor(size_t history) const {
  std::lock_guard lock(mu_);
  Cursor c;
  c.log_id = next_line_id_ - 1 > history ? next_line_id_ - 1 - history : 0;
  return c;  // frame_seq and state_seq 0: both are sent first
}

std::optional<EventHub::Update> EventHub::next(Cursor *cursor, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  auto is_new = [&] {
    return closed_ || (!lines_.empty() && lines_.back().id > cursor->log_id) ||
           (frame_seq_ > cursor->frame_seq) || state_seq_ > cursor->state_seq;
  };
  // The result is not needed: a timeout with nothing new gives an empty Update, and nullopt is
  // kept for a closed hub.
  changed_.wait_for(lock, timeout, is_new);
  if (closed_) return std::nullopt;
  Update up;
  for (const LogLine &line : lines_)
    if (line.id > cursor->log_id) up.lines.push_back(line);
  if (!lines_.empty()) cursor->log_id = std::max(cursor->log_id, lines_.back().id);
  if (state_seq_ > cursor->state_seq) {
    up.state = state_;
    cursor->state_seq = state_seq_;
  }
  if (frame_seq_ > cursor->frame_seq) {
    up.frame = frame_;
    cursor->frame_seq = frame_seq_;
  }
  return up;
}

bool EventHub::sleep_unless_closed(std::chrono::milliseconds time) {
  std::unique_lock lock(mu_);
  // Publishing wakes this wait too, but the predicate sends it back to sleep unless the hub is
  // closed.
  return !changed_.wait_for(lock, time, [&] { return closed_; });
}

void EventHub::close() {
  {
    std::lock_guard lock(mu_);
    // Set under the lock, so that a waiter cannot miss it between testing closed_ and falling
    // asleep.
    closed_ = true;
  }
  changed_.notify_all();
}

}  // namespace simulator
