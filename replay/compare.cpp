/*
 * Finds the first difference between what a recording expects of one step and what the server
 * sent. Both event lists are sorted into three streams: device requests in order, bytes per
 * client, and closed clients. The streams are compared one after another and the first mismatch is
 * returned, so the order of events across streams plays no part. Recorded frames are looked up in
 * the recording's blobs, while replayed ones carry their bytes themselves.
 */
#include "replay/compare.h"

#include <map>
#include <set>

#include "sim/virtual_panel.h"

namespace replay {

namespace {

// devices points into the event list given to split, so that list must outlive the Split and stay
// unchanged.
struct Split {
  std::vector<const rec::Event *> devices;        // frames and other requests, in order
  std::map<uint32_t, std::vector<uint8_t>> packets;  // per client, all its bytes
  std::set<uint32_t> hangups;
};

// Packets are joined per client, so read boundaries do not count: 3 bytes and then 5 equal one
// packet of 8. Kinds not named here, such as FIFO bytes, are dropped; run checks the FIFO itself.
Split split(const std::vector<rec::Event> &events) {
  Split s;
  for (const rec::Event &e : events) {
    if (e.kind == rec::Kind::frame || e.kind == rec::Kind::device) s.devices.push_back(&e);
    else if (e.kind == rec::Kind::packet) s.packets[e.conn].insert(s.packets[e.conn].end(), e.bytes.begin(), e.bytes.end());
    else if (e.kind == rec::Kind::hangup) s.hangups.insert(e.conn);
  }
  return s;
}

bool same_request(const rec::Event &a, const rec::Event &b) {
  return a.kind == b.kind && a.device == b.device && a.op == b.op && a.request == b.request && a.result == b.result &&
         (a.kind == rec::Kind::frame || a.bytes == b.bytes);
}

// The caller must make sure that at + 2 is still inside f.
std::string rgb(const std::vector<uint8_t> &f, size_t at) {
  return "(" + std::to_string(f[at]) + ", " + std::to_string(f[at + 1]) + ", " + std::to_string(f[at + 2]) + ")";
}

// "1 pixel differs, the first at x 12, y 40 (from the top): recorded ..., now ..."
std::string pixel_text(const std::vector<uint8_t> &recorded, const std::vector<uint8_t> &replayed, int differ) {
  size_t at = 0;
  while (at + 2 < recorded.size() && recorded[at] == replayed[at] && recorded[at + 1] == replayed[at + 1] &&
         recorded[at + 2] == replayed[at + 2])
    at += 3;
  // Three bytes make a pixel, stored row by row. With a panel 160 wide, byte 19236 is pixel 6412,
  // which is x 12, y 40.
  const size_t pixel = at / 3;
  return std::to_string(differ) + (differ == 1 ? " pixel differs" : " pixels differ") + ", the first at x " +
         std::to_string(pixel % sim::panel_width) + ", y " + std::to_string(pixel / sim::panel_width) +
         " from the top: recorded " + rgb(recorded, at) + ", replayed " + rgb(replayed, at);
}

// Requests are paired by position. The loop runs to the end of the longer list, so a missing or an
// extra request appears as a null on one side, never on both.
Difference device_difference(const rec::Recording &r, const Split &want, const Split &got, size_t *frames) {
  Difference d;
  for (size_t i = 0; i < want.devices.size() || i < got.devices.size(); ++i) {
    const rec::Event *w = i < want.devices.size() ? want.devices[i] : nullptr;
    const rec::Event *g = i < got.devices.size() ? got.devices[i] : nullptr;
    if (w != nullptr && g != nullptr && w->kind == rec::Kind::frame && g->kind == rec::Kind::frame) {
      // Counted before the comparison, so the message numbers the differing frame itself, from 1
      // over the whole replay and not within the step.
      ++*frames;
      const std::vector<uint8_t> &wf = r.blobs[w->blob];
      if (wf != g->bytes) {
        int differ = 0;
        frame_difference(wf, g->bytes, &differ);
        // Both frames are copied into the result because run writes them as pictures after the
        // step's events are gone.
        d = {true, "frame " + std::to_string(*frames) + " differs: " + pixel_text(wf, g->bytes, differ), wf, g->bytes};
        return d;
      }
      continue;
    }
    if (w != nullptr && g != nullptr && same_request(*w, *g)) continue;
    d.found = true;
    if (g == nullptr) d.what = "the recording has " + rec::describe(*w) + " here, the server sent nothing more";
    else if (w == nullptr) d.what = "the server sent " + rec::describe(*g) + ", which the recording does not have";
    else
      d.what = "the recording has " + rec::describe(*w) + " [" + rec::printable(w->bytes, 24) + "], the server sent " +
               rec::describe(*g) + " [" + rec::printable(g->bytes, 24) + "]";
    return d;
  }
  return d;
}

}  // namespace

std::vector<uint8_t> frame_difference(const std::vector<uint8_t> &recorded, const std::vector<uint8_t> &replayed,
                                      int *differ) {
  // Starts out black, and pixels that only one of the two frames has are not compared: if
  // `recorded` is shorter, the rest stays black and uncounted.
  std::vector<uint8_t> diff(replayed.size());
  *differ = 0;
  for (size_t at = 0; at + 2 < replayed.size() && at + 2 < recorded.size(); at += 3) {
    const bool same = recorded[at] == replayed[at] && recorded[at + 1] == replayed[at + 1] &&
                      recorded[at + 2] == replayed[at + 2];
    // Channels are taken as six bits and cut to a quarter, so 63 becomes 15 and 40 becomes 10;
    // that leaves the full 63 of a differing pixel's red standing out.
    for (int c = 0; c < 3; ++c) diff[at + c] = same ? static_cast<uint8_t>((replayed[at + c] & 63) >> 2) : 0;
    if (!same) {
      diff[at] = 63;
      ++*differ;
    }
  }
  return diff;
}

Difference compare_step(const rec::Recording &r, const std::vector<rec::Event> &recorded,
                        const std::vector<rec::Event> &replayed, size_t *frames, size_t *packet_bytes) {
  const Split want = split(recorded), got = split(replayed);
  Difference d = device_difference(r, want, got, frames);
  // A device difference ends the step here, before any packet bytes are added to *packet_bytes.
  if (d.found) return d;
  // The clients of both sides together, so that one with packets on a single side is compared with
  // an empty vector. The set is ordered, so the lowest differing client number is reported.
  std::set<uint32_t> conns;
  for (const auto &[c, b] : want.packets) conns.insert(c);
  for (const auto &[c, b] : got.packets) conns.insert(c);
  for (uint32_t c : conns) {
    const auto w = want.packets.count(c) ? want.packets.at(c) : std::vector<uint8_t>{};
    const auto g = got.packets.count(c) ? got.packets.at(c) : std::vector<uint8_t>{};
    *packet_bytes += w.size();
    if (w != g)
      return {true, "client " + std::to_string(c) + " received \"" + rec::printable(g) + "\", the recording has \"" +
                        rec::printable(w) + "\"",
              {}, {}};
  }
  if (want.hangups != got.hangups) {
    // Each number brings its own leading space: clients 2 and 5 print as "[ 2 5 ]".
    std::string w, g;
    for (uint32_t c : want.hangups) w += " " + std::to_string(c);
    for (uint32_t c : got.hangups) g += " " + std::to_string(c);
    return {true, "the server closed clients [" + g + " ], the recording has [" + w + " ]", {}, {}};
  }
  return d;
}

}  // namespace replay
