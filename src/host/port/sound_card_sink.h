// The sound card as a port sink (--audio): each port byte is one 8-bit unsigned mono sample,
// at the monitor's level (--volume), and the card's pace becomes the player's.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/machine/port_sink.h"
#include "host/process/start_result.h"

namespace keldrav {

class SoundCardSink final : public PortSink {
 public:
  // Opens the audio subsystem and the default output device at rate samples per second, its
  // samples at volume percent; the start-up error line when it cannot. warnings receives the
  // line if the device stops.
  static StartResult<std::unique_ptr<SoundCardSink>> open(unsigned rate, unsigned volume,
                                                          std::ostream& warnings);

  // The sample the card plays for a port byte at volume percent (0 to 100): the byte's distance
  // from the midpoint 128 scaled, rounded half away from the midpoint.
  static std::uint8_t level(std::uint8_t value, unsigned volume);

  // Lets the queued samples play out, then closes the device.
  ~SoundCardSink() override;
  SoundCardSink(const SoundCardSink&) = delete;
  SoundCardSink& operator=(const SoundCardSink&) = delete;

  // Waits while about 50 ms of samples are queued.
  void write(std::uint8_t value) override;

 private:
  SoundCardSink(std::uint32_t device, unsigned rate, unsigned volume, std::ostream& warnings);

  void queueChunk();
  bool devicePlaying();

  std::uint32_t device_;
  std::ostream& warnings_;
  std::uint32_t queueLimit_;                // bytes: about 50 ms of samples
  std::array<std::uint8_t, 256> levels_{};  // the sample for each port byte
  std::vector<std::uint8_t> chunk_;
  std::size_t filled_ = 0;
  bool stopped_ = false;  // the device stopped playing: samples are dropped
};

}  // namespace keldrav
