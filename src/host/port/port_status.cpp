// SPDX-License-Identifier: GPL-2.0-or-later
// The port's stream in words.
#include "host/port/port_status.h"

#include <cstdio>
#include <utility>

#include "signal/sample_buffer.h"

namespace keldrav {
namespace {

// The samples a pass plays, one byte each.
constexpr int kPassBytes = SampleBuffer::kLastPlayed - SampleBuffer::kFirstPlayed + 1;

constexpr auto kMeasuringTime = std::chrono::seconds(1);

}  // namespace

std::string destinationsText(const PortRoute& route) {
  if (route.destinations.empty())
    return "nowhere";
  std::string text;
  for (const std::string& destination : route.destinations)
    text += (text.empty() ? "" : ", ") + destination;
  return text;
}

std::string passFrequencyText(double bytesPerSecond) {
  const double hertz = bytesPerSecond / kPassBytes;
  char text[32];
  // A tenth of a hertz from 100 Hz up; three figures below, where a tenth says too little.
  std::snprintf(text, sizeof text, hertz >= 100 ? "%.1f Hz" : "%.3g Hz", hertz);
  return text;
}

PortStatus::PortStatus(PortRoute route, const PortActivity& activity)
    : route_(std::move(route)), activity_(activity) {}

// Expects repeated calls with an advancing time: the measured rate is the growth of the written
// count between two calls, so the last mark and the last figure are kept from one call to the
// next.
std::string PortStatus::text(Clock::time_point now) {
  std::string text = destinationsText(route_);
  const bool playing = activity_.playing();
  // Playing has begun or resumed: measuring starts afresh, so that the idle time does not lower
  // the rate and the old figure is not shown.
  if (playing && !wasPlaying_) {
    markTime_ = now;
    markWritten_ = activity_.written();
    measured_.reset();
  }
  wasPlaying_ = playing;
  if (!playing)
    return text;
  if (route_.rate)
    return text + ", " + passFrequencyText(*route_.rate);
  // Dividing by the real elapsed time allows for late calls: 60000 bytes over 1.5 s give 40000
  // bytes a second. Until the next measurement that figure stands.
  if (now - markTime_ >= kMeasuringTime) {
    const std::uint64_t written = activity_.written();
    const std::chrono::duration<double> elapsed = now - markTime_;
    measured_ = static_cast<double>(written - markWritten_) / elapsed.count();
    markTime_ = now;
    markWritten_ = written;
  }
  if (measured_)
    return text + ", " + passFrequencyText(*measured_);
  return text;
}

}  // namespace keldrav
