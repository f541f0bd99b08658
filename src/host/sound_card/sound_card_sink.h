// SPDX-License-Identifier: GPL-2.0-or-later
// The sound card as a port sink (--audio): each port byte is one 8-bit unsigned mono sample,
// at the monitor's level (--volume), and the card's pace becomes the player's.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "host/machine/port_sink.h"
#include "host/process/start_result.h"
#include "host/process/warnings.h"

namespace keldrav {

class SoundCardSink final : public PortSink {
 public:
  // Starts the audio subsystem and checks that the default output device opens at rate samples
  // per second; the start-up error line when it cannot. The device is then closed again until
  // bytes come. Its samples are at volume percent; warnings receives the line if the device
  // stops.
  static StartResult<std::unique_ptr<SoundCardSink>> open(unsigned rate, unsigned volume,
                                                          Warnings warnings);

  // Lets the buffered samples play out, then closes the device.
  ~SoundCardSink() override;
  SoundCardSink(const SoundCardSink&) = delete;
  SoundCardSink& operator=(const SoundCardSink&) = delete;

  // Opens the device if it is closed; waits while about 50 ms of samples are buffered.
  void write(std::uint8_t value) override;
  void write(std::span<const std::uint8_t> values) override;
  // The writing stopped: the buffered samples play out and the device closes, so that the card
  // costs nothing while nothing plays.
  void idle() override;

 private:
  SoundCardSink(unsigned rate, unsigned volume, Warnings warnings);

  // Opens the device and starts its pulls; false (SDL's error set) when it does not open.
  bool openDevice();
  void closeDevice();
  // The card's callback, on its own thread: takes the buffered samples, silence past them.
  static void pull(void* sink, std::uint8_t* stream, int length);
  // False, with one warning, once the device stopped playing: its samples are dropped.
  bool devicePlaying();

  unsigned rate_;
  Warnings warnings_;
  std::array<std::uint8_t, 256> levels_{};  // the sample for each port byte
  std::uint32_t device_ = 0;                // 0 while closed
  bool stopped_ = false;                    // the device stopped playing: samples are dropped

  // The samples between the writer and the card, guarded by mutex_.
  std::mutex mutex_;
  std::condition_variable pulled_;  // the card took samples
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;  // the oldest sample
  std::size_t held_ = 0;   // samples in the buffer
  bool writerWaits_ = false;
};

// SoundCardSink::open as a port sink: the sound card of openPortOutput.
StartResult<std::unique_ptr<PortSink>> openSoundCard(unsigned rate, unsigned volume,
                                                     Warnings warnings);

}  // namespace keldrav
