/*
 * Records each input under mu_, delivers it unlocked, then lets settle() repeat clock round trips
 * until the outputs it caused have stopped. Device requests, packets and hang-ups are turned into
 * events that pass through output(), while settle() appends new FIFO bytes itself. Events join one
 * list in arrival order, so an output belongs to the last input before it. begin() must come
 * first, since without a recording input() just delivers and outputs are dropped; end() encodes
 * the list and empties it.
 */
#include "recording/recorder.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sim/virtual_panel.h"

namespace rec {

namespace {

namespace fs = std::filesystem;

// The start state: every picture and partition of the root.
constexpr const char *start_files[] = {
    "usr/etc/icon/startup.bmp", "usr/etc/icon/wallpaper.bmp", "usr/etc/icon/title.bmp",
    "usr/etc/icon/mute.bmp",    "usr/etc/icon/call.bmp",      "dev/fla5",
    "dev/fla6",                 "dev/fla7",                   "dev/syscfg",
    "dev/hwinfo"};

// Round trips of the clock that end a settle once they bring nothing new;
// the last bound only catches a server that never stops sending.
constexpr int min_round_trips = 2;
constexpr int max_round_trips = 10000;

}  // namespace

void Recorder::begin(const std::string &root, std::vector<std::pair<std::string, std::string>> meta) {
  Recording r;
  BlobTable blobs;
  r.meta = std::move(meta);
  for (const char *path : start_files) {
    std::ifstream in(fs::path(root) / path, std::ios::binary);
    if (!in) continue;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A start file that cannot be opened is skipped without an error. Files with equal bytes share
    // one blob index.
    r.files.push_back({path, blobs.add(r, std::move(bytes))});
  }
  // Bytes already in the FIFO count as seen: with 120 here and 150 at the next settle, only the
  // last 30 are recorded.
  const std::string fifo = hooks_.fifo ? hooks_.fifo() : "";
  std::lock_guard lock(mu_);
  rec_ = std::move(r);
  blobs_ = std::move(blobs);
  recording_ = true;
  now_ = 0;
  outputs_ = 0;
  steps_ = 0;
  fifo_seen_ = fifo.size();
}

bool Recorder::recording() const {
  std::lock_guard lock(mu_);
  return recording_;
}

size_t Recorder::steps() const {
  std::lock_guard lock(mu_);
  return steps_;
}

std::string Recorder::end() {
  std::lock_guard lock(mu_);
  recording_ = false;
  const std::string bytes = encode(rec_);
  rec_ = {};
  // The table holds indices into rec_.blobs, so the two are emptied together.
  blobs_ = {};
  return bytes;
}

std::string Recorder::snapshot() const {
  std::lock_guard lock(mu_);
  return encode(rec_);
}

void Recorder::input(Event e, const std::function<void()> &deliver) {
  bool recording;
  {
    // Not held while delivering: the devices report to the recorder while
    // the server waits for them.
    std::lock_guard lock(mu_);
    recording = recording_;
    if (recording) {
      e.clock = now_;
      rec_.events.push_back(std::move(e));
      ++steps_;
    }
  }
  deliver();
  // Uses the value read under the lock, so settling goes with whether this input was recorded.
  if (recording) settle();
}

void Recorder::clock_restarted() {
  std::lock_guard lock(mu_);
  now_ = 0;
}

void Recorder::clock_now(int64_t ms) {
  std::lock_guard lock(mu_);
  // A negative answer means the clock request failed; the last known time stays.
  if (ms >= 0) now_ = ms;
}

size_t Recorder::outputs() const {
  std::lock_guard lock(mu_);
  return outputs_;
}

void Recorder::output(Event e) {
  std::lock_guard lock(mu_);
  // An output before the first input would belong to no step, and decode() refuses a file that
  // starts with one.
  if (!recording_ || rec_.events.empty()) return;
  e.clock = now_;
  rec_.events.push_back(std::move(e));
  ++outputs_;
}

void Recorder::device(Device device, const sim::Request &req, const vdev_reply &reply) {
  Event e;
  e.device = device;
  e.op = req.op;
  e.request = req.request;
  e.result = reply.result;
  e.err = reply.err;
  if (device == Device::panel && req.op == VDEV_OP_WRITE && req.payload.size() == sim::panel_frame_bytes) {
    e.kind = Kind::frame;
    std::lock_guard lock(mu_);
    if (!recording_) return;
    // This lock ends with the block, before output() takes mu_ again; a std::mutex cannot be
    // locked twice by one thread.
    e.blob = blobs_.add(rec_, req.payload);
  } else {
    e.kind = Kind::device;
    e.bytes = req.payload;
  }
  output(std::move(e));
}

void Recorder::packet(uint32_t conn, const char *bytes, size_t n) {
  Event e;
  e.kind = Kind::packet;
  e.conn = conn;
  e.bytes.assign(bytes, bytes + n);
  output(std::move(e));
}

void Recorder::hangup(uint32_t conn) {
  Event e;
  e.kind = Kind::hangup;
  e.conn = conn;
  output(std::move(e));
}

void Recorder::settle() {
  int quiet = 0;
  // If round 0 brings output and round 1 none, quiet is 1 and the loop ends after two rounds.
  // Output in round 1 sets quiet back to 0 and forces a third.
  for (int round = 0; round < max_round_trips && (round < min_round_trips || quiet == 0); ++round) {
    const size_t before = outputs();
    std::string error;
    if (hooks_.advance(0, &error) < 0) return;  // no server to wait for
    if (hooks_.drain) hooks_.drain();
    if (hooks_.fifo) {
      const std::string fifo = hooks_.fifo();
      std::lock_guard lock(mu_);
      if (fifo.size() > fifo_seen_ && recording_) {
        Event e;
        e.kind = Kind::fifo;
        e.clock = now_;
        e.bytes.assign(fifo.begin() + static_cast<std::ptrdiff_t>(fifo_seen_), fifo.end());
        // Appended directly because mu_ is already held and output() would lock it again.
        rec_.events.push_back(std::move(e));
        ++outputs_;
      }
      fifo_seen_ = fifo.size();
    }
    quiet = outputs() == before ? quiet + 1 : 0;
  }
}

std::string Recorder::utc_now() {
  char text[32];
  const time_t now = time(nullptr);
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", gmtime(&now));
  return text;
}

}  // namespace rec
