// One destination of the port's byte stream: the ppdev port, a record file, the sound card.
#pragma once

#include <cstdint>

namespace keldrav {

class PortSink {
 public:
  virtual ~PortSink() = default;
  virtual void write(std::uint8_t value) = 0;
};

}  // namespace keldrav
