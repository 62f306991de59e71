/*
 * Builds a directory tree that stands in for a terminal's file system and starts the chosen
 * virtual devices in it. The constructor settles the root path, points UISVR_ROOT at it, then
 * makes directories, images, pictures and configuration before any device starts. Paths inside the
 * tree go through file(), and stop() undoes the work both for the destructor and for a constructor
 * that fails part way.
 */
#include "sim/device_root.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "sim/partition_image.h"
#include "sim/placeholder_pictures.h"
#include "sim/socket_util.h"
#include "store/registry.h"

namespace sim {

namespace fs = std::filesystem;

namespace {

// Turns a device left out by the options into an exception naming it, instead of a null
// dereference.
template <class T>
T &present(const std::unique_ptr<T> &device, const char *name) {
  if (!device) throw std::logic_error(std::string("this device root has no ") + name);
  return *device;
}

}  // namespace

DeviceRoot::DeviceRoot() : DeviceRoot(Options{}) {}

DeviceRoot::DeviceRoot(Options options) {
  if (options.dir.empty()) {
    // Short on purpose: a socket path must fit in 108 bytes.
    char tmpl[] = "/tmp/uisvr-XXXXXX";
    // mkdtemp replaces the X's in tmpl itself, so tmpl holds the real directory name afterwards.
    if (mkdtemp(tmpl) == nullptr) throw errno_error("mkdtemp");
    root_ = tmpl;
    temporary_ = true;
  } else {
    // Made absolute so that a later change of working directory does not move the root; trailing
    // slashes go because file() adds its own.
    root_ = fs::absolute(options.dir).lexically_normal().string();
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  }

  // Copied before setenv replaces the value; an unset variable leaves the optional empty, and
  // stop() then unsets it again.
  if (const char *env = getenv("UISVR_ROOT")) saved_root_env_ = env;
  setenv("UISVR_ROOT", root_.c_str(), 1);

  try {
    for (const char *dir : {"dev", "tmp", "usr/etc/icon"}) fs::create_directories(file(dir));

    const std::pair<const char *, size_t> partitions[] = {
        {"dev/fla5", options.fla5},     {"dev/fla6", options.fla6},
        {"dev/fla7", options.fla7},     {"dev/syscfg", options.syscfg},
        {"dev/hwinfo", options.hwinfo},
    };
    // An image already there is kept, whatever its size; only a missing one is created.
    for (const auto &[name, size] : partitions)
      if (size > 0 && !fs::exists(file(name))) make_partition(file(name), size);
    if (options.pictures && !options.pictures_from.empty()) {
      for (const auto &entry : fs::directory_iterator(options.pictures_from))
        if (entry.path().extension() == ".bmp")
          fs::copy_file(entry.path(), file("usr/etc/icon") + "/" + entry.path().filename().string(),
                        fs::copy_options::overwrite_existing);
    }
    // Runs after the copying, and skips names that exist, so the placeholders only fill in
    // pictures the folder did not supply.
    if (options.pictures) write_placeholder_pictures(file("usr/etc/icon"));
    // Comes after the partition loop, because the registry is written into the dev/syscfg image
    // made there.
    if (!options.syscfg_keys.empty()) set_syscfg(options.syscfg_keys);

    if (options.panel) panel_ = std::make_unique<VirtualPanel>(file("dev/glcd"));
    if (options.keypad) keypad_ = std::make_unique<VirtualKeypad>(file("dev/kbd"));
    if (options.gpio) gpio_ = std::make_unique<VirtualGpio>(file("dev/gpio"));
    if (options.svcctl)
      svcctl_ = std::make_unique<ServiceController>(file("tmp/svcctl"), options.svcctl_reader);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the environment and a
    // temporary tree are put back here.
    stop();
    throw;
  }
}

DeviceRoot::~DeviceRoot() { stop(); }

// Devices first (each removes its node), then the environment, then the tree.
void DeviceRoot::stop() {
  svcctl_.reset();
  gpio_.reset();
  keypad_.reset();
  panel_.reset();
  if (saved_root_env_) setenv("UISVR_ROOT", saved_root_env_->c_str(), 1);
  else unsetenv("UISVR_ROOT");
  if (temporary_) {
    // The error_code form reports failure without throwing, since this also runs from the
    // destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
}

std::string DeviceRoot::file(std::string_view terminal_path) const {
  while (!terminal_path.empty() && terminal_path.front() == '/') terminal_path.remove_prefix(1);
  return root_ + "/" + std::string(terminal_path);
}

VirtualPanel &DeviceRoot::panel() { return present(panel_, "panel"); }
VirtualKeypad &DeviceRoot::keypad() { return present(keypad_, "keypad"); }
VirtualGpio &DeviceRoot::gpio() { return present(gpio_, "GPIO"); }
ServiceController &DeviceRoot::svcctl() { return present(svcctl_, "service controller"); }

std::string config_text(const ConfigKeys &keys) {
  std::string text;
  for (const auto &[key, value] : keys) {
    // A value without a quote is quoted, as in KEY="305". Past this branch the value holds a
    // quote, so it is not empty and back() is valid.
    if (value.find('"') == std::string::npos) {
      text += key + "=\"" + value + "\"\n";
      continue;
    }
    // A reader drops one '\r' before the line end: one of the value's own
    // gets another.
    text += key + "=" + value + (value.back() == '\r' ? "\r\n" : "\n");
  }
  return text;
}

void DeviceRoot::set_syscfg(const ConfigKeys &keys) {
  const std::string text = config_text(keys);
  // write_registry resolves /dev/syscfg under UISVR_ROOT, set to us above.
  if (write_registry("syscfg", text.data(), static_cast<int>(text.size())) < 0)
    throw std::runtime_error("cannot write the system configuration into " + file("dev/syscfg"));
}

}  // namespace sim
