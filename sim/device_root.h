// The device root of a test or a simulator run: a directory standing for the
// terminal's file system (UISVR_ROOT), with the virtual hardware in it.
//
//   dev/glcd  dev/kbd  dev/gpio        virtual panel, keypad, GPIO (sockets)
//   dev/fla5  dev/fla6  dev/fla7       flash partition images
//   dev/syscfg  dev/hwinfo             registry partition images
//   tmp/svcctl                         the service controller's FIFO
//   usr/etc/icon/*.bmp                 the five pictures (placeholders)
//
// The constructor sets UISVR_ROOT to the root, so the device layer of the
// same process resolves every terminal path into it; the destructor stops
// the hardware, puts UISVR_ROOT back as it was and, for a temporary root,
// removes the whole tree. One DeviceRoot at a time per process.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/service_controller.h"
#include "sim/virtual_gpio.h"
#include "sim/virtual_keypad.h"
#include "sim/virtual_panel.h"

namespace sim {

// System configuration keys and values, in the order they are written.
using ConfigKeys = std::vector<std::pair<std::string, std::string>>;

// The keys as the lines of the registry area "syscfg": KEY="value", or
// KEY=value for a value that holds a double quote (which would end a quoted
// one; "\r\n" ends it when the value ends in '\r'), so that the server reads
// each value back as it was.
std::string config_text(const ConfigKeys &keys);

constexpr size_t default_partition_size = 64 * 1024;

struct DeviceRootOptions {
  // Empty: a fresh temporary directory under /tmp, removed at the end.
  // Otherwise this directory, made if needed and kept; the images and
  // pictures already in it are kept as they are.
  std::string dir{};

  bool panel = true;   // dev/glcd
  bool keypad = true;  // dev/kbd
  bool gpio = true;    // dev/gpio

  // Partition image sizes in bytes; 0 leaves the partition out.
  size_t fla5 = default_partition_size;
  size_t fla6 = default_partition_size;
  size_t fla7 = default_partition_size;
  size_t syscfg = default_partition_size;
  size_t hwinfo = default_partition_size;

  bool pictures = true;       // usr/etc/icon/*.bmp
  // A folder whose *.bmp files are copied into usr/etc/icon/ (replacing
  // what is there), e.g. the default artwork; empty: placeholders.
  std::string pictures_from{};
  bool svcctl = true;         // the FIFO tmp/svcctl
  bool svcctl_reader = true;  // a controller reading it

  // Written as lines KEY="value" into the registry area "syscfg" of
  // dev/syscfg; nothing is written when empty, so the registry stays blank.
  ConfigKeys syscfg_keys{};
};

class DeviceRoot {
 public:
  using Options = DeviceRootOptions;

  DeviceRoot();
  explicit DeviceRoot(Options options);  // throws on any failure
  ~DeviceRoot();
  DeviceRoot(const DeviceRoot &) = delete;
  DeviceRoot &operator=(const DeviceRoot &) = delete;

  const std::string &path() const { return root_; }
  // Where a terminal path lies on this machine: file("/dev/fla5") or
  // file("dev/fla5") is <root>/dev/fla5.
  std::string file(std::string_view terminal_path) const;

  // The devices; each throws std::logic_error when it was left out.
  VirtualPanel &panel();
  VirtualKeypad &keypad();
  VirtualGpio &gpio();
  ServiceController &svcctl();

  // Replaces the registry area "syscfg" by these keys; throws
  // std::runtime_error when the registry cannot be written.
  void set_syscfg(const ConfigKeys &keys);

 private:
  void stop();

  std::string root_;
  bool temporary_ = false;                   // remove the tree at the end
  std::optional<std::string> saved_root_env_;  // UISVR_ROOT before us, if set

  std::unique_ptr<VirtualPanel> panel_;
  std::unique_ptr<VirtualKeypad> keypad_;
  std::unique_ptr<VirtualGpio> gpio_;
  std::unique_ptr<ServiceController> svcctl_;
};

}  // namespace sim
