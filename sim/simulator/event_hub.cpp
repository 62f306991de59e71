#include "sim/simulator/event_hub.h"

#include "sim/simulator/text.h"

namespace simulator {

std::string state_json(const TerminalState &s) {
  std::string levels = "null";
  if (s.levels_known)
    levels = "[" + std::to_string(s.levels[0]) + "," + std::to_string(s.levels[1]) + "," +
             std::to_string(s.levels[2]) + "]";
  return "{\"panel\":" + json_string(s.panel) + ",\"levels\":" + levels +
         ",\"backlight\":" + std::to_string(s.backlight) + ",\"server\":" + json_string(s.server) +
         ",\"pid\":" + std::to_string(s.pid) + ",\"boots\":" + std::to_string(s.boots) +
         ",\"frames\":" + std::to_string(s.frames) + ",\"clockSpeed\":" + std::to_string(s.clock_speed) +
         ",\"volumeBox\":" + (s.volume_box < 0 ? std::string("null") : std::to_string(s.volume_box)) +
         ",\"root\":" + json_string(s.root) + "}";
}

EventHub::EventHub() : start_(std::chrono::steady_clock::now()) {}

void EventHub::log(std::string source, std::string text) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start_).count();
  {
    std::lock_guard lock(mu_);
    lines_.push_back({next_line_id_++, ms, std::move(source), std::move(text)});
    if (lines_.size() > max_lines) lines_.pop_front();
  }
  changed_.notify_all();
}

void EventHub::set_frame(const std::vector<uint8_t> &frame) {
  {
    std::lock_guard lock(mu_);
    frame_ = frame;
    ++frame_seq_;
  }
  changed_.notify_all();
}

void EventHub::update_state(const std::function<void(TerminalState &)> &change) {
  {
    std::lock_guard lock(mu_);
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

void EventHub::close() {
  {
    std::lock_guard lock(mu_);
    closed_ = true;
  }
  changed_.notify_all();
}

}  // namespace simulator
