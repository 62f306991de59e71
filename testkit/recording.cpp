// Recording a Terminal's session (docs/recording.md) with the recorder
// (recording/recorder.h) and the simulator's client relay
// (sim/simulator/client_relay.h): each
// key and clock step of the test and each connection, send and close of
// the application is an input taken in a turn of its own and settled by
// round trips of the clock, so that a replay can give them to a server in
// the same order, each with the same outputs.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "testkit/terminal_impl.h"

namespace uisvr::testkit {

namespace fs = std::filesystem;

namespace {

constexpr int FIFO_POLL_MS = 2;
constexpr int FIFO_POLLS = 1000;  // 2 s for the controller to read its FIFO

// The notes of a recording the kit makes: what made it, the test, and the
// server's settings beyond the root and the clock.
std::vector<std::pair<std::string, std::string>> notes(const TerminalOptions &o) {
  std::string env, test;
  for (const std::string &e : o.server_env) env += (env.empty() ? "" : "\n") + e;
  if (const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info())
    test = std::string(info->test_suite_name()) + "." + info->name();
  return {{"made-by", "uisvr test kit"},
          {"recorded-at", rec::Recorder::utc_now()},
          {"server-env", env},
          {"test", test}};
}

bool write_bytes(const std::string &path, const std::string &bytes) {
  std::error_code ignored;
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace


void Terminal::Impl::make_recorder() {
  rec::Recorder::Hooks hooks;
  hooks.advance = [this](int64_t ms, std::string *error) -> int64_t {
    const int64_t now = clock->request(ms, options.timeout);
    if (now >= 0) return now;
    *error = "the server did not answer its clock";
    return -1;
  };
  hooks.drain = [this] {
    if (relay) relay->drain();
  };
  hooks.fifo = [this] { return fifo_taken(); };
  recorder = std::make_unique<rec::Recorder>(std::move(hooks));
}

std::string Terminal::Impl::fifo_taken() {
  for (int i = 0; fifo_probe && i < FIFO_POLLS; ++i) {
    int waiting = 0;
    if (ioctl(fifo_probe.get(), FIONREAD, &waiting) < 0 || waiting == 0) break;
    poll(nullptr, 0, FIFO_POLL_MS);
  }
  return root->svcctl().received();
}

void Terminal::Impl::input(rec::Event e, const std::function<void()> &deliver) {
  recorder->turn([&] { recorder->input(std::move(e), deliver); });
}

int64_t Terminal::Impl::clock_request(int64_t ms, const char *what) {
  int64_t now = -1;
  if (ms == 0) {
    // A round trip moves nothing: no input, but not amid another's turn.
    now = recorder->turn([&] { return clock->request(0, options.timeout); });
  } else {
    rec::Event e;
    e.kind = rec::Kind::clock;
    e.ms = ms;
    input(std::move(e), [&] {
      now = clock->request(ms, options.timeout);
      recorder->clock_now(now);
    });
  }
  if (now < 0) fail_server(what);
  return now;
}

std::string Terminal::Impl::keep_recording(const std::string &base) {
  if (!recorder->recording()) return "";
  // In a turn: the recording ends after a whole step.
  const std::string bytes = recorder->turn([&] { return recorder->snapshot(); });
  const std::string path = base + ".uirec";
  return write_bytes(path, bytes) ? path : "";
}

void Terminal::Impl::boot_relayed() {
  const std::string socket = root->file("tmp/uisvr.0");
  const sim::UniqueFd watch(simulator::watch_folder_of(socket));
  relay->release_name();
  unlink(socket.c_str());  // the ended server's: the relay waits for the new one's
  launch_server();
  recorder->clock_restarted();
  std::string error;
  if (!relay->take_over(watch.get(), options.timeout, &error)) fail_server(error);
}

namespace {

// With UISVR_TESTKIT_RECORD=1, every terminal records from its start, for
// its test's failure.
bool record_every_test() {
  const char *env = getenv("UISVR_TESTKIT_RECORD");
  return env != nullptr && env[0] == '1';
}

// OUTPUT/Suite.Name.uirec for the running test.
std::string failure_recording_path(const std::string &dir) {
  std::string name = "session";
  if (const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info())
    name = std::string(info->test_suite_name()) + "." + info->name();
  for (char &c : name)
    if (c == '/') c = '_';  // parameterized cases
  return (fs::path(dir) / (name + ".uirec")).string();
}

}  // namespace

void Terminal::Impl::finish_recording(Terminal &term) {
  if (!recorder->recording()) return;
  if (recording_on_failure && !::testing::Test::HasFailure()) {
    recorder->turn([&] { recorder->end(); });
    return;
  }
  try {
    term.stop_recording();
    if (recording_on_failure) fprintf(stderr, "--- the test's session: %s\n", recording_path.c_str());
  } catch (const std::exception &e) {
    fprintf(stderr, "uisvr test kit: %s\n", e.what());
  }
}

void Terminal::record_if_asked() {
  if (!record_every_test()) return;
  start_recording(failure_recording_path(impl_->output_dir()));
  impl_->recording_on_failure = true;
}

void Terminal::start_recording(const std::string &path) {
  Impl &t = *impl_;
  if (t.recording_on_failure) {  // the test's own recording takes its place
    t.recorder->turn([&] { t.recorder->end(); });
    t.recording_on_failure = false;
  }
  if (t.recorder->recording()) throw std::logic_error("a recording runs already: stop_recording() ends it");
  try {
    t.recorder->turn([&] {
      t.server.stop(t.options.stop_grace);
      if (!t.relay) {
        t.relay = std::make_unique<simulator::ClientRelay>(*t.recorder, t.root->file("tmp/uisvr.0"));
        std::string error;
        if (!t.relay->start(&error)) {
          t.relay.reset();
          throw std::runtime_error(error);
        }
      }
      if (!t.fifo_probe && t.root->svcctl().reading())
        t.fifo_probe.reset(open(t.root->file("tmp/svcctl").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      t.recorder->begin(t.root->path(), notes(t.options));
      rec::Event boot;
      boot.kind = rec::Kind::boot;
      t.recorder->input(boot, [&] { t.boot_relayed(); });
    });
  } catch (...) {
    t.recorder->turn([&] {
      if (t.recorder->recording()) t.recorder->end();
    });
    throw;
  }
  t.recording_path = path;
  t.await_start_up();
}

void Terminal::stop_recording() {
  Impl &t = *impl_;
  std::string bytes;
  const bool was = t.recorder->turn([&] {
    if (!t.recorder->recording()) return false;
    bytes = t.recorder->end();
    return true;
  });
  if (!was) throw std::logic_error("no recording runs: start_recording() begins one");
  if (!write_bytes(t.recording_path, bytes)) throw std::runtime_error("cannot write the recording " + t.recording_path);
}

bool Terminal::recording() const { return impl_->recorder->recording(); }

}  // namespace uisvr::testkit
