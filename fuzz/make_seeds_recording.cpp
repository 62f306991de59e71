// The seeds of the recording reader: a short session of every kind of event.
#include "fuzz/make_seeds.h"
#include "recording/recording.h"

namespace seeds {

// Builds one recording in memory, encodes it and stores the bytes as a seed; the icon file and the
// frame keep their contents in the shared blob table, the other events carry theirs inline.
void recording_seeds() {
  rec::Recording r;
  rec::BlobTable blobs;
  r.meta = {{"made-by", "uisvr-fuzz-seeds"}};
  r.files.push_back({"usr/etc/icon/mute.bmp", blobs.add(r, Bytes(70, 0x20))});
  // The fill runs after kind and clock are set and before the event is copied into r, so it can
  // override either.
  auto add = [&r](rec::Kind kind, auto fill) {
    rec::Event e;
    e.kind = kind;
    e.clock = 1000;
    fill(e);
    r.events.push_back(e);
  };
  add(rec::Kind::boot, [](rec::Event &) {});
  add(rec::Kind::frame, [&](rec::Event &e) {
    e.blob = blobs.add(r, Bytes(61440, 7));
    e.op = 1;
    e.result = 61440;
  });
  add(rec::Kind::device, [](rec::Event &e) {
    e.device = rec::Device::gpio;
    e.op = 2;
    e.request = 1;
    e.bytes = {7, 0, 0, 0, 1, 0, 0, 0};
  });
  add(rec::Kind::connect, [](rec::Event &e) { e.conn = 1; });
  add(rec::Kind::send, [](rec::Event &e) {
    e.conn = 1;
    // The 8 after 'd' matches the bytes that follow it: "disp", the newline and three of markup;
    // change them together.
    e.bytes = {'d', 8, 0, 0, 0, 'd', 'i', 's', 'p', '\n', '<', 'M', 'A'};
  });
  add(rec::Kind::key, [](rec::Event &e) { e.code = 0x05; });
  add(rec::Kind::packet, [](rec::Event &e) {
    e.conn = 1;
    e.bytes = {'K', 0, 1, 0, '5'};
  });
  add(rec::Kind::clock, [](rec::Event &e) { e.ms = 30000; });
  add(rec::Kind::fifo, [](rec::Event &e) { e.bytes = Bytes{'s', 't', 'a', 'r', 't'}; });
  add(rec::Kind::close, [](rec::Event &e) { e.conn = 1; });
  add(rec::Kind::hangup, [](rec::Event &e) { e.conn = 1; });
  const std::string bytes = rec::encode(r);
  seed("recording", "session", Bytes(bytes.begin(), bytes.end()));
  // A recording with nothing added still goes through encode, giving the fuzzer the smallest input
  // of this form.
  rec::Recording empty;
  const std::string none = rec::encode(empty);
  seed("recording", "empty", Bytes(none.begin(), none.end()));
}

}  // namespace seeds
