/*
 * Runs a recording step by step against a server held by a Terminal. For each step it arms the
 * recorded device replies that are out of the ordinary, delivers the input, waits until the server
 * is quiet, and then checks the clock, the device requests and packets, and the FIFO. That order
 * matters, because the server may send requests as soon as it has its input. The first mismatch or
 * failure ends the run with the counts reached so far.
 */
#include "replay/replay.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "replay/compare.h"
#include "replay/terminal.h"
#include "tools/picture.h"

namespace replay {

namespace {

namespace fs = std::filesystem;

// The reply a virtual device gives unless told otherwise.
int32_t default_result(const rec::Event &e) {
  // Requests other than writes answer 0, and a write answers its length. A frame's length is a
  // constant, 160 x 128 pixels of 3 bytes, because a recorded frame keeps its bytes in a blob.
  if (e.op != 1) return 0;
  return e.kind == rec::Kind::frame ? 61440 : static_cast<int32_t>(e.bytes.size());
}

// For example "step 3 (client 1 closes, at 250 ms)".
std::string step_name(size_t n, const rec::Event &in) {
  return "step " + std::to_string(n) + " (" + rec::describe(in) + ", at " + std::to_string(in.clock) + " ms)";
}

// Gives the input to the server; after a clock step, *clock is the
// server's clock (-1 otherwise).
bool deliver(Terminal &t, const rec::Event &in, std::string *error, int64_t *clock) {
  *clock = -1;
  switch (in.kind) {
    case rec::Kind::boot:
      return t.boot(error);
    case rec::Kind::key:
      return t.key(in.code, error);
    case rec::Kind::connect:
      return t.connect(in.conn, error);
    case rec::Kind::send:
      return t.send(in.conn, in.bytes, error);
    case rec::Kind::close:
      t.close(in.conn);
      return true;
    case rec::Kind::clock:
      *clock = t.advance(in.ms, error);
      // advance gives -1 when it fails and has then set *error.
      return *clock >= 0;
    default:
      *error = "not an input";
      return false;
  }
}

// The recorded and replayed frames and their difference, as PNG files
// magnified 3 times, into `dir`; their paths.
std::vector<std::string> write_pictures(const Difference &d, const std::string &dir, size_t step, int *differ,
                                        std::string *error) {
  std::vector<std::string> paths;
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::vector<uint8_t> diff = frame_difference(d.recorded_frame, d.replayed_frame, differ);
  const std::pair<const char *, const std::vector<uint8_t> *> pictures[] = {
      {"recorded", &d.recorded_frame}, {"replayed", &d.replayed_frame}, {"diff", &diff}};
  for (const auto &[name, frame] : pictures) {
    // The step number keeps the three files together, as in step-12.recorded.png,
    // step-12.replayed.png and step-12.diff.png.
    const std::string path = (fs::path(dir) / ("step-" + std::to_string(step) + "." + name + ".png")).string();
    const pic::Image img = pic::magnify(pic::frame_to_image(frame->data(), frame->size()), 3);
    // Stops at the first file that fails, so the returned paths name just the pictures that were
    // written.
    if (!pic::write_png(path, img, error)) return paths;
    paths.push_back(path);
  }
  return paths;
}

// The expected bytes of the FIFO so far, after the step's.
void add_fifo(const std::vector<rec::Event> &outputs, std::string *fifo) {
  for (const rec::Event &e : outputs)
    if (e.kind == rec::Kind::fifo) fifo->append(e.bytes.begin(), e.bytes.end());
}

// Copies the counts gathered so far, so a failed run still tells how far it came.
Result fail(Status status, std::string message, const Result &so_far) {
  Result r = so_far;
  r.status = status;
  r.message = std::move(message);
  return r;
}

}  // namespace

Result run(const rec::Recording &recording, const Options &options) {
  Result result;
  std::unique_ptr<Terminal> t;
  try {
    t = std::make_unique<Terminal>(recording, options.server, options.wait);
  } catch (const std::invalid_argument &e) {
    // Terminal throws invalid_argument for a start state it does not accept, which makes the file
    // bad; other exceptions mean that the set-up failed. This handler has to come first, as
    // invalid_argument is a std::exception too.
    return fail(bad_file, e.what(), result);
  } catch (const std::exception &e) {
    return fail(cannot_run, std::string("cannot lay out the terminal: ") + e.what(), result);
  }
  // Grows over the whole replay, because the terminal's fifo() gives back everything received and
  // not just one step's bytes.
  std::string fifo_want;
  size_t n = 0;
  const std::vector<rec::Step> steps = rec::steps(recording);
  for (const rec::Step &s : steps) {
    ++n;
    const rec::Event &in = recording.events[s.input];
    // The outputs lie between the input and s.end, which is exclusive: input 4 and end 7 give
    // events 5 and 6.
    const std::vector<rec::Event> want(recording.events.begin() + static_cast<std::ptrdiff_t>(s.input) + 1,
                                       recording.events.begin() + static_cast<std::ptrdiff_t>(s.end));
    if (n == 1 && in.kind != rec::Kind::boot) return fail(bad_file, "the recording does not start with the server's start", result);
    // Replies that equal the default need no arming. A 4-byte write recorded with result -1 does,
    // or the server would see 4 and might act differently from then on.
    for (const rec::Event &e : want)
      if ((e.kind == rec::Kind::frame || e.kind == rec::Kind::device) && e.result != default_result(e))
        t->fail_next(e.device, e.op, e.request, e.result, e.err);
    std::string error;
    int64_t clock = -1;
    // settle runs only when the input was delivered, so error holds the reason of whichever
    // failed.
    if (!deliver(*t, in, &error, &clock) || !t->settle(&error))
      return fail(cannot_run, step_name(n, in) + ": " + error + "\n" + t->server_log(), result);
    // The clock the recording has from here on is the server's answer then.
    const int64_t want_clock = n < steps.size() ? recording.events[steps[n].input].clock : -1;
    if (clock >= 0 && want_clock >= 0 && clock != want_clock)
      return fail(differs, step_name(n, in) + ": the server's clock is at " + std::to_string(clock) +
                               " ms, the recording's at " + std::to_string(want_clock) + " ms", result);
    result.steps = n;
    const Difference d = compare_step(recording, want, t->take_outputs(), &result.frames, &result.packets);
    add_fifo(want, &fifo_want);
    std::string fifo = t->fifo();
    // FIFO bytes can arrive after the server has settled, so a short text is given time to reach
    // the expected length.
    if (fifo.size() < fifo_want.size() && t->wait_fifo(fifo_want.size())) fifo = t->fifo();
    // With too many bytes, substr gives the whole expected text, which then differs: "abc" against
    // an expected "ab" is a difference.
    if (d.found || fifo.size() < fifo_want.size() || fifo != fifo_want.substr(0, fifo.size())) {
      Result r = fail(differs, step_name(n, in) + ": " + (d.found ? d.what : "the FIFO received \"" + fifo +
                                                          "\", the recording has \"" + fifo_want + "\""), result);
      // Filled only when two frames differ; other differences have no pictures to write.
      if (!d.recorded_frame.empty()) {
        int differ = 0;
        r.pictures = write_pictures(d, options.out_dir, n, &differ, &error);
      }
      return r;
    }
    if (options.progress) options.progress(step_name(n, in) + ": equal");
  }
  result.status = equal;
  result.message = "every frame and packet equal: " + std::to_string(result.steps) + " steps, " +
                   std::to_string(result.frames) + " frames, " + std::to_string(result.packets) + " bytes of packets";
  return result;
}

}  // namespace replay
