// The virtual GPIO driver at /dev/gpio: a virtual device that also keeps the
// value last set on each line by the set-line request (request 1, pointer to
// an 8-byte record: int32 line, uint8 value, 3 bytes padding).
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "sim/virtual_device.h"

namespace sim {

constexpr uint32_t gpio_set_line_request = 1;

class VirtualGpio : public VirtualDevice {
 public:
  explicit VirtualGpio(std::string path);
  ~VirtualGpio() override;

  // The value last set on `line` by an accepted request, -1 when none was.
  int line_value(int line) const;

 protected:
  void on_request(const Request &req, const vdev_reply &reply) override;

 private:
  mutable std::mutex mu_;
  std::map<int, int> lines_;  // line number -> value last set
};

}  // namespace sim
