// uisvr-demo: a small application for the terminal, written on the client
// library (<uisvr/uiclient.h>) as any of the terminal's applications would be.
//
// It shows the usual pieces: an idle screen with soft-key labels, a menu, a
// number to dial, a name typed with multi-tap letters, a PIN, the status
// icons and the volume box, each driven by the event packets the server
// sends ('K' keys, 'I' typed text, 'C' menu choices). When the server goes
// away (the terminal reboots, e.g. after a factory reset) it connects again
// and starts over at the idle screen.
//
// Keys on the idle screen: select (S), the left soft key (W) or Fcn + 4 (M)
// opens the menu, the right soft key (w) the contacts, a digit starts dialling, V
// mutes. In a menu, l / r or 2 / 8 move the selection, select opens the
// item, w goes back. Fcn + # ('R') always comes back to the idle screen.
//
//   UISVR_ROOT=/tmp/term build/examples/uisvr-demo
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <uisvr/uiclient.h>

namespace {

volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_fd = -1;  // the connection, for the signal handler

// SIGINT, SIGTERM: stop. The read of the next packet waits through signals,
// so the handler shuts the connection down (async-signal-safe), which ends
// that wait at once.
void on_stop_signal(int) {
  g_stop = 1;
  if (g_fd >= 0) shutdown(g_fd, SHUT_RDWR);
}

// The soft keys under the panel, and the keys the menus move with.
constexpr char KEY_SELECT = 'S';
constexpr char KEY_LEFT_SOFT = 'W';
constexpr char KEY_RIGHT_SOFT = 'w';
constexpr char KEY_HOME = 'R';  // Fcn + '#', sent to us as the base connection
constexpr char KEY_MENU = 'M';  // Fcn + '4'
constexpr char KEY_MUTE = 'V';

// Releases that give a key character of their own: select, clear, B, Y.
bool is_release(char key) { return key == 'A' || key == '\xc1' || key == 'b' || key == 'Z'; }

bool is_up(char key) { return key == 'l' || key == '2'; }
bool is_down(char key) { return key == 'r' || key == '8'; }

enum class Screen { idle, menu, contacts, dial, calling, name, pin, volume, icons, message };

struct Contact {
  const char *name;
  const char *number;
};
const Contact contacts[] = {{"Alice", "2001"}, {"Bob", "2002"}, {"Carol", "2003"}};

#ifndef UISVR_DEMO_ALTERED
const std::vector<std::string> main_menu = {"Dial", "Name", "PIN", "Volume", "Icons", "About"};
#else
// A variant with one item renamed, built only to check that the demo's own
// test (demo_test.cpp) notices when a screen changes.
const std::vector<std::string> main_menu = {"Dial", "Name", "PIN", "Volume", "Icons", "Info"};
#endif

constexpr int VOLUME_MAX = 5;  // the volume box has five bars
const char *const DEMO_PIN = "1234";

class Demo {
 public:
  explicit Demo(int fd) : fd_(fd) {}

  // A fresh connection: the wallpaper, then the idle screen.
  void start() {
    uiclient_wallpaper(fd_);
    show_idle();
  }

  void on_packet(const uiclient_event &ev) {
    if (ev.type == UICLIENT_EVENT_KEY && ev.payload.size() == 1) on_key(ev.payload[0]);
    else if (ev.type == UICLIENT_EVENT_INPUT) on_input(ev.payload);
    // The line chosen is the one this program shows selected: a select that
    // the server reads between the menu and the scroll that puts its cursor
    // on that line reports the line before.
    else if (ev.type == UICLIENT_EVENT_CHOICE) on_choice(selected_);
  }

  // How long the next read may wait: the idle screen shows the time, so it
  // is redrawn at the start of each minute.
  int read_timeout_ms() const {
    if (screen_ != Screen::idle) return -1;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int>((60 - ts.tv_sec % 60) * 1000 - ts.tv_nsec / 1000000) + 10;
  }
  void on_timeout() {
    if (screen_ == Screen::idle) show_idle();
  }

 private:
  // ------------------------------------------------------------ screens

  void show_idle() {
    screen_ = Screen::idle;
    char clock[32];
    time_t now = time(nullptr);
    strftime(clock, sizeof(clock), "%H:%M  %a %d %b", localtime(&now));
    std::string greeting = name_.empty() ? "Ready" : "Hello " + name_;
    uiclient_text(fd_, "notify\n<SMenu    Contacts\ndisp\n<M" + greeting + "\n<S" + clock + "\n");
    show_status_icons();
  }

  // A menu whose selection we keep ourselves: the panel marks no cursor, so
  // the selected item is drawn reversed ("<R"), and the server's cursor is
  // put on it with 't' so that select reports it in a 'C' packet.
  void show_menu(Screen which, const std::string &title, const std::vector<std::string> &items) {
    screen_ = which;
    items_ = items;
    if (selected_ > static_cast<int>(items.size())) selected_ = 1;
    // The notify band of the last screen text stays under a menu.
    uiclient_text(fd_, "notify\n<SSelect        Back\n");
    std::string text = "<Z" + title;
    for (size_t i = 0; i < items.size(); ++i) {
      text += "\n";
      if (static_cast<int>(i) + 1 == selected_) text += "<R";
      text += std::to_string(i + 1) + " " + items[i];
    }
    uiclient_menu(fd_, text);
    if (selected_ > 1) uiclient_scroll(fd_, selected_ - 1);
  }
  void show_main_menu() { show_menu(Screen::menu, "Main menu", main_menu); }
  void show_contacts() {
    std::vector<std::string> items;
    for (const Contact &c : contacts) items.push_back(std::string(c.name) + "  " + c.number);
    show_menu(Screen::contacts, "Contacts", items);
  }

  void show_dial(char first_digit) {
    screen_ = Screen::dial;
    uiclient_input(fd_, "notify\n<SCall      Back\ndisp\n<MDial number:\n<i1\n");
    // Started from a digit on the idle screen: that digit is already typed.
    if (first_digit != 0) uiclient_set_input(fd_, std::string(1, first_digit));
    show_status_icons();
  }

  void show_calling(const std::string &number) {
    screen_ = Screen::calling;
    uiclient_text(fd_, "notify\n<S          Hang up\ndisp\n<MCalling\n<L" + number + "\n");
    call_icon_ = true;
    show_status_icons();
  }

  void show_name() {
    screen_ = Screen::name;
    uiclient_input(fd_, "notify\n<SOK      Back\ndisp\n<MYour name:\n<i1\n");
    uiclient_method(fd_, UICLIENT_ALPHABET);  // after the prompt: it starts in DTMF
    show_status_icons();
  }

  void show_pin() {
    screen_ = Screen::pin;
    uiclient_password(fd_, "notify\n<SOK   PIN 1234   Back\ndisp\n<MEnter PIN:\n<i1\n");
    show_status_icons();
  }

  void show_volume() {
    screen_ = Screen::volume;
    // The volume box sits in the middle of the panel: the level goes in the
    // notify band.
    uiclient_text(fd_, "notify\n<S- l   Volume " + std::to_string(volume_) + " of " +
                           std::to_string(VOLUME_MAX) + "   r +\ndisp\n<SVolume\n");
    uiclient_icon(fd_, UICLIENT_ICON_VOLUME, volume_);
    show_status_icons();
  }

  void show_icons() {
    screen_ = Screen::icons;
    uiclient_text(fd_, std::string("notify\n<S1 mute  2 call   Back\ndisp\n<MStatus icons\n") +
                           "<SMute " + (muted_ ? "on" : "off") + ", call " + (call_icon_ ? "on" : "off") +
                           "\n");
    show_status_icons();
  }

  // A short message; any key goes on to `next`.
  void show_message(const std::string &markup, Screen next) {
    screen_ = Screen::message;
    after_message_ = next;
    uiclient_text(fd_, markup);
    show_status_icons();
  }

  void back_to(Screen s) {
    if (s == Screen::menu) show_main_menu();
    else show_idle();
  }

  // ------------------------------------------------------------- events

  void on_key(char key) {
    if (key == KEY_HOME) {
      hang_up_if_calling();
      show_idle();
      return;
    }
    switch (screen_) {
      case Screen::idle:
        if (key == KEY_SELECT || key == KEY_LEFT_SOFT || key == KEY_MENU) {
          selected_ = 1;
          show_main_menu();
        } else if (key == KEY_RIGHT_SOFT) {
          selected_ = 1;
          show_contacts();
        } else if (key >= '0' && key <= '9') {
          show_dial(key);
        } else if (key == KEY_MUTE) {
          toggle_mute();
        }
        break;
      case Screen::menu:
      case Screen::contacts:
        // Select comes as a 'C' packet, every other key as a 'K' packet.
        if (is_up(key) || is_down(key)) {
          const int n = static_cast<int>(items_.size());
          selected_ = is_up(key) ? (selected_ + n - 2) % n + 1 : selected_ % n + 1;
          show_menu(screen_, screen_ == Screen::menu ? "Main menu" : "Contacts", items_);
        } else if (key == KEY_RIGHT_SOFT) {
          show_idle();
        }
        break;
      case Screen::dial:
      case Screen::name:
      case Screen::pin:
        // Typing is the server's job; the typed text comes as an 'I' packet.
        if (key == KEY_RIGHT_SOFT) back_to(screen_ == Screen::dial ? Screen::idle : Screen::menu);
        else if (key == KEY_LEFT_SOFT) uiclient_get(fd_);  // answered by 'I' when text is typed
        break;
      case Screen::calling:
        if (key == KEY_RIGHT_SOFT || key == 'C') {
          hang_up_if_calling();
          show_idle();
        } else if (key == KEY_MUTE) {
          toggle_mute();
        }
        break;
      case Screen::volume:
        if (is_up(key) || is_down(key)) {
          // l and 2 turn it down, r and 8 up.
          volume_ += is_down(key) ? 1 : -1;
          if (volume_ < 0) volume_ = 0;
          if (volume_ > VOLUME_MAX) volume_ = VOLUME_MAX;
          show_volume();
        } else if (key == KEY_RIGHT_SOFT || key == KEY_SELECT) {
          uiclient_icon(fd_, UICLIENT_ICON_VOLUME, -1);  // no volume box from now on
          show_main_menu();
        }
        break;
      case Screen::icons:
        if (key == '1') {
          toggle_mute();
          show_icons();
        } else if (key == '2') {
          call_icon_ = !call_icon_;
          uiclient_icon(fd_, UICLIENT_ICON_CALL, call_icon_ ? 1 : 0);
          show_icons();
        } else if (key == KEY_RIGHT_SOFT || key == KEY_SELECT) {
          show_main_menu();
        }
        break;
      case Screen::message:
        if (!is_release(key)) back_to(after_message_);
        break;
    }
  }

  // The text typed into an input line: '#' or select on the dial prompt,
  // select on the name and PIN prompts.
  void on_input(const std::string &text) {
    if (screen_ == Screen::dial) {
      show_calling(text);
    } else if (screen_ == Screen::name) {
      name_ = text;
      show_message("notify\n<SOK\ndisp\n<MHello\n<L" + name_ + "\n", Screen::menu);
    } else if (screen_ == Screen::pin) {
      show_message(text == DEMO_PIN ? "notify\n<SOK\ndisp\n<MPIN accepted\n"
                                    : "notify\n<SOK\ndisp\n<MWrong PIN\n<S" + std::to_string(text.size()) +
                                          " digits typed\n",
                   Screen::menu);
    }
  }

  // The menu line chosen with select: 1 is the first item.
  void on_choice(int line) {
    if (screen_ == Screen::contacts) {
      if (line >= 1 && line <= static_cast<int>(std::size(contacts))) show_calling(contacts[line - 1].number);
      return;
    }
    if (screen_ != Screen::menu || line < 1 || line > static_cast<int>(main_menu.size())) return;
    const std::string &item = main_menu[line - 1];
    if (item == "Dial") show_dial(0);
    else if (item == "Name") show_name();
    else if (item == "PIN") show_pin();
    else if (item == "Volume") show_volume();
    else if (item == "Icons") show_icons();
    else show_message("notify\n<SOK\ndisp\n<Muisvr demo\n<Son the client library\n", Screen::menu);
  }

  // The icons live in the title bar, which every screen with a title bar
  // draws afresh: after such a screen, the icons that are on are set again.
  void show_status_icons() {
    if (muted_) uiclient_icon(fd_, UICLIENT_ICON_MUTE, 1);
    if (call_icon_) uiclient_icon(fd_, UICLIENT_ICON_CALL, 1);
  }
  void toggle_mute() {
    muted_ = !muted_;
    uiclient_icon(fd_, UICLIENT_ICON_MUTE, muted_ ? 1 : 0);
  }
  void hang_up_if_calling() {
    if (screen_ != Screen::calling) return;
    call_icon_ = false;
    uiclient_icon(fd_, UICLIENT_ICON_CALL, 0);
  }

  int fd_;
  Screen screen_ = Screen::idle;
  Screen after_message_ = Screen::idle;
  std::vector<std::string> items_;  // of the menu on the panel
  int selected_ = 1;                // its selected item, from 1
  std::string name_;
  int volume_ = 3;
  bool muted_ = false;
  bool call_icon_ = false;
};

// Connects, retrying while the server is not (yet, or again) listening.
int connect_with_retry() {
  useconds_t wait_us = 50000;
  bool told = false;
  while (!g_stop) {
    int fd = uiclient_connect(nullptr);
    if (fd >= 0) return fd;
    if (!told) {
      fprintf(stderr, "uisvr-demo: waiting for the server at %s (%s)\n",
              uiclient_socket_path().c_str(), strerror(errno));
      told = true;
    }
    usleep(wait_us);
    if (wait_us < 1000000) wait_us *= 2;
  }
  return -1;
}

}  // namespace

int main() {
  setvbuf(stderr, nullptr, _IOLBF, 0);
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  while (!g_stop) {
    int fd = connect_with_retry();
    if (fd < 0) break;
    g_fd = fd;
    fprintf(stderr, "uisvr-demo: connected\n");
    Demo demo(fd);
    demo.start();
    uiclient_parser parser;
    uiclient_event ev;
    while (!g_stop) {
      int r = uiclient_read_event(fd, &parser, &ev, demo.read_timeout_ms());
      if (r == 1) {
        demo.on_packet(ev);
      } else if (r < 0 && errno == ETIMEDOUT) {
        demo.on_timeout();
      } else {
        if (!g_stop) fprintf(stderr, "uisvr-demo: the server went away; connecting again\n");
        break;
      }
    }
    g_fd = -1;
    close(fd);
  }
  return 0;
}
