// A Terminal's life: the device root, the server on its manual clock, the
// application under test, and the clean end of all of it.
#include <sys/un.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "testkit/terminal_impl.h"

namespace uisvr::testkit {

namespace fs = std::filesystem;

namespace {

constexpr int BACKLIGHT_LINE = 7;  // the GPIO line start-up switches on last
constexpr size_t LOG_TAIL_LINES = 40;
constexpr size_t LOG_TAIL_BYTES = 16 * 1024;  // of a failure's message, when lines are long

// A missing pictures folder throws here, before the DeviceRoot is made, with the name of the
// option to correct. An empty option leaves the simulator's own default in place.
sim::DeviceRootOptions root_options(const TerminalOptions &o, const std::string &dir) {
  sim::DeviceRootOptions r;
  r.dir = dir;
  r.syscfg_keys = o.syscfg;
  if (!o.pictures.empty()) {
    if (!fs::is_directory(o.pictures))
      throw std::runtime_error("no pictures folder " + o.pictures + " (TerminalOptions::pictures)");
    r.pictures_from = o.pictures;
  }
  return r;
}

// The end of a program's output after a failed test, with a word on what
// its log left out.
void print_end(const char *who, detail::OutputLog &log) {
  const std::string end = log.end(LOG_TAIL_LINES, LOG_TAIL_BYTES);
  const uint64_t cut = log.cut();
  // With nothing cut the tail needs no figures. Otherwise the heading gives the total, the log's
  // path and the bytes missing from it, in the wording that the flood test looks for.
  if (cut == 0) {
    fprintf(stderr, "--- %s's output ends:\n%s", who, end.c_str());
    return;
  }
  fprintf(stderr, "--- %s's output ends (%llu bytes in all; its log %s left out %llu of them):\n%s", who,
          static_cast<unsigned long long>(log.written()), log.path().c_str(), static_cast<unsigned long long>(cut),
          end.c_str());
}

}  // namespace

// A variable that is set but empty counts as unset, so UISVR_TESTKIT_SERVER="" still falls through
// to `installed`. launch_server(), await_start_up() and replays_equal() share this order of
// choice.
std::string chosen_server(const std::string &option, const std::string &installed) {
  if (!option.empty()) return option;
  const char *env = getenv("UISVR_TESTKIT_SERVER");
  if (env != nullptr && *env != '\0') return env;
  return installed;
}

std::string output_folder(const std::string &option) {
  if (!option.empty()) return option;
  const char *env = getenv("UISVR_TEST_OUTPUT");
  return env != nullptr && *env != '\0' ? env : ".";
}

RootFolder::RootFolder() {
  const char *env = getenv("TMPDIR");
  const std::string base = env != nullptr && *env != '\0' ? env : "/tmp";
  // The path is handed to other programs in UISVR_ROOT, so a relative TMPDIR is made absolute
  // first. Trailing slashes go, since the next part brings its own: "/var/tmp/" becomes
  // "/var/tmp".
  std::string name = fs::absolute(base).lexically_normal().string();
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  // The six X's already have the length of what replaces them, so the check below sees the final
  // size. `sizeof` counts the closing NUL: 13 for the socket's part. With Linux's 108-byte
  // sun_path the root may take 95 characters, which leaves 82 for TMPDIR after the 13 added here.
  name += "/uisvr-XXXXXX";
  // The longest socket path in the root, ROOT/tmp/uisvr.0, must fit a
  // Unix socket address.
  if (name.size() + sizeof "/tmp/uisvr.0" > sizeof(sockaddr_un::sun_path))
    throw std::runtime_error("TMPDIR " + base + " is too long for the terminal's sockets: a device root " + name +
                             " leaves no room for ROOT/tmp/uisvr.0 in " +
                             std::to_string(sizeof(sockaddr_un::sun_path)) + " bytes; set TMPDIR to a shorter folder");
  // mkdtemp() writes the chosen letters over the X's in the string's own buffer, so `name` is the
  // folder's real path afterwards.
  if (mkdtemp(name.data()) == nullptr)
    throw std::runtime_error("cannot make a device root in " + base + " (TMPDIR): " + strerror(errno));
  path = name;
}

// The error_code form is used because an exception leaving a destructor would end the test
// process.
RootFolder::~RootFolder() {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

namespace {
std::atomic<bool> g_terminal_lives{false};
}  // namespace

OneAtATime::OneAtATime() {
  // The exchange tests and sets in one step, so of two threads that arrive together only one sees
  // false. The loser throws from the constructor; its destructor therefore never runs, and the
  // flag stays set for the terminal that holds it.
  if (g_terminal_lives.exchange(true))
    throw std::logic_error("a Terminal exists already: one at a time per process (UISVR_ROOT is the process's)");
}
OneAtATime::~OneAtATime() { g_terminal_lives = false; }

// The status is asked for only once the server has ended. The tail of its log goes into the
// exception itself, because a Terminal whose constructor throws has no destructor run to print it.
void Terminal::Impl::fail_server(const std::string &what) {
  std::string state = server.running() ? "still running" : detail::describe_status(server.status());
  throw std::runtime_error(what + " (server " + state + "); its output ends:\n" +
                           server_out->end(LOG_TAIL_LINES, LOG_TAIL_BYTES));
}

std::string Terminal::Impl::output_dir() const { return output_folder(options.output_dir); }

// Used for the first start and again by boot_relayed(). The clock's socket must exist before, as
// its path goes into the environment, and the connection can be awaited only after the start,
// since the server is the one that connects.
void Terminal::Impl::launch_server() {
  std::vector<std::string> env{"UISVR_ROOT=" + root->path(), "UISVR_CLOCK_SOCKET=" + clock->path()};
  env.insert(env.end(), options.server_env.begin(), options.server_env.end());
  const std::string binary = chosen_server(options.server, options.installed_server);
  server.start(binary, {}, env, server_out->writer());
  if (!clock->accept_server(server.end_fd(), options.timeout))
    fail_server(binary + " did not connect to the clock socket");
}

// Waits for the backlight, then for the keypad, so that the first key finds a reader. The mark is
// taken last: if start-up drew 3 frames, wait_for_frame() then waits for the fourth and is not
// satisfied by those 3.
void Terminal::Impl::await_start_up() {
  const std::string binary = chosen_server(options.server, options.installed_server);
  if (!root->gpio().wait_until([&] { return root->gpio().line_value(BACKLIGHT_LINE) == 1; }, options.timeout))
    fail_server(binary + " did not finish its start-up (no backlight)");
  if (!root->keypad().wait_connected(options.timeout)) fail_server(binary + " did not open the keypad");
  mark = root->panel().frame_count();
}

std::string Terminal::Impl::ended_programs() {
  std::string out;
  // With both the status and the descriptor negative the application was never started. Without
  // this test a terminal used for its server alone would report an ended application.
  const bool app_started = app.status() >= 0 || app.end_fd() >= 0;
  if (app_started && !app.running())
    out += "; the application has ended (" + detail::describe_status(app.status()) + ")";
  if (!server.running()) out += "; the server has ended (" + detail::describe_status(server.status()) + ")";
  return out;
}

// The order matters: the root comes before its observers, the recorder before the observers that
// call it, and log and clock before the server that uses them. Recording comes last, because
// start_recording() stops this server and boots another. If a step throws, ~Terminal() does not
// run and the members' own destructors clean up.
Terminal::Terminal(TerminalOptions options) : impl_(std::make_unique<Impl>()) {
  Impl &t = *impl_;
  t.options = std::move(options);
  t.root = std::make_unique<sim::DeviceRoot>(root_options(t.options, t.folder.path));
  t.root->panel().keep_records(false);  // frame() keeps the last; no need for all
  t.root->gpio().keep_records(false);
  // Every request to the panel or the GPIO and every byte on the FIFO wakes
  // wait_until(); the requests are also a running recording's.
  t.make_recorder();
  // The recorder gets the request before the waiters are woken, so a test that goes on because of
  // a frame finds that frame's request already reported.
  t.root->panel().set_observer([&t](const sim::Request &req, const vdev_reply &reply) {
    t.recorder->device(rec::Device::panel, req, reply);
    t.changes.notify();
  });
  t.root->gpio().set_observer([&t](const sim::Request &req, const vdev_reply &reply) {
    t.recorder->device(rec::Device::gpio, req, reply);
    t.changes.notify();
  });
  // The bytes are not passed to the recorder here: it fetches them through its fifo hook,
  // fifo_taken().
  t.root->svcctl().set_observer([&t](const std::string &) { t.changes.notify(); });
  t.server_out = std::make_unique<detail::OutputLog>(t.root->file("tmp/uisvr.log"), t.options.log_bytes);
  t.clock = std::make_unique<detail::ClockLink>(t.root->file("tmp/clock"));
  t.launch_server();
  t.await_start_up();
  record_if_asked();
}

Terminal::~Terminal() {
  Impl &t = *impl_;
  // Must precede the stops below: the recorder's hooks use the clock, the relay and the root,
  // which are still whole here.
  t.finish_recording(*this);
  if (::testing::Test::HasFailure()) {
    if (t.app_out) print_end("the application", *t.app_out);
    print_end("the server", *t.server_out);
  }
  // The application first, so that it never sees the server go.
  t.app.stop(t.options.stop_grace);
  t.server.stop(t.options.stop_grace);
  t.relay.reset();
  // The logs are finished only after both programs have been stopped, so that what they write on
  // their way out can still be taken in.
  if (t.app_out) t.app_out->finish();
  t.server_out->finish();
  t.clock.reset();
  t.root.reset();  // stops the hardware; the folder goes with the Impl
}

const std::string &Terminal::root() const { return impl_->root->path(); }
std::string Terminal::file(std::string_view terminal_path) const { return impl_->root->file(terminal_path); }

void Terminal::start_app(const std::string &path, const std::vector<std::string> &args,
                         const std::vector<std::string> &env) {
  Impl &t = *impl_;
  if (t.app.running()) throw std::runtime_error("an application runs already; stop_app() first");
  t.app.stop(t.options.stop_grace);  // what an application that ended left in its group
  std::vector<std::string> all{"UISVR_ROOT=" + t.root->path()};
  all.insert(all.end(), env.begin(), env.end());
  // Made once and kept: a later application writes to the same log, so app_log() is not limited to
  // the latest one.
  if (!t.app_out) t.app_out = std::make_unique<detail::OutputLog>(t.root->file("tmp/app.log"), t.options.log_bytes);
  t.app.start(path, args, all, t.app_out->writer());
}

bool Terminal::app_running() { return impl_->app.running(); }
// -1 means that the application had not ended within options.timeout; it is left running.
int Terminal::wait_app_exit() {
  if (!impl_->app.wait_end(impl_->options.timeout)) return -1;
  return impl_->app.status();
}
int Terminal::stop_app() { return impl_->app.stop(impl_->options.stop_grace); }
bool Terminal::server_running() { return impl_->server.running(); }
std::string Terminal::app_log() const { return impl_->app_out ? impl_->app_out->text() : std::string(); }
std::string Terminal::server_log() const { return impl_->server_out->text(); }

}  // namespace uisvr::testkit
