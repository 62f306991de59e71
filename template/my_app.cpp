// my-app: the start of an application of the terminal, to copy and grow.
// It shows a greeting with soft-key labels; select (or the left soft key)
// opens a menu of two items, moved through with l and r; select shows the
// chosen item, the right soft key goes back. When the server goes away (a
// reboot) it ends; the start script or the test starts it again.
//
//   UISVR_ROOT=/tmp/term ./my-app     (the simulator prints the root)
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <uisvr/uiclient.h>

namespace {

const std::vector<std::string> kItems = {"Hello", "About"};

// The screens, in the screen markup of docs/protocol.md: the notify band
// (the soft keys' labels) above, the display area below.
void show_idle(int fd) { uiclient_text(fd, "notify\n<SMenu\ndisp\n<MMy application\n"); }

// The menu with item `selected` (from 1) reversed and the server's cursor
// on it, so that select answers with its number.
void show_menu(int fd, int selected) {
  uiclient_text(fd, "notify\n<SSelect        Back\n");
  std::string menu = "<ZMy menu";
  for (size_t i = 0; i < kItems.size(); i++)
    menu += std::string("\n") + (static_cast<int>(i) + 1 == selected ? "<R" : "") + kItems[i];
  uiclient_menu(fd, menu);
  if (selected > 1) uiclient_scroll(fd, selected - 1);
}

void show_item(int fd, int item) {
  uiclient_text(fd, "notify\n<S              Back\ndisp\n<M" + kItems[item - 1] + "\n");
}

}  // namespace

int main() {
  int fd = uiclient_connect(nullptr);
  if (fd < 0) {
    perror(("my-app: " + uiclient_socket_path()).c_str());
    return 1;
  }
  // The wallpaper first: without it the start picture stays behind every
  // screen and the text is drawn over it.
  uiclient_wallpaper(fd);
  show_idle(fd);

  enum { idle, menu, item } screen = idle;
  int selected = 1;
  uiclient_parser parser;
  uiclient_event ev;
  while (uiclient_read_event(fd, &parser, &ev, -1) == 1) {
    char key = ev.payload.empty() ? 0 : ev.payload[0];
    if (ev.type == UICLIENT_EVENT_CHOICE) {  // select on the menu: the item's number
      screen = item;
      show_item(fd, std::stoi(ev.payload));
    } else if (ev.type != UICLIENT_EVENT_KEY) {
      continue;
    } else if (screen == idle && (key == 'S' || key == 'W')) {  // select, left soft key
      screen = menu;
      selected = 1;
      show_menu(fd, selected);
    } else if (screen == menu && (key == 'l' || key == 'r')) {  // move the selection
      selected = key == 'l' ? (selected > 1 ? selected - 1 : selected)
                            : (selected < static_cast<int>(kItems.size()) ? selected + 1 : selected);
      show_menu(fd, selected);
    } else if (key == 'w') {  // the right soft key: back
      screen = screen == item ? menu : idle;
      if (screen == menu) show_menu(fd, selected);
      else show_idle(fd);
    }
  }
  close(fd);
  return 0;
}
