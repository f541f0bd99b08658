// SPDX-License-Identifier: GPL-2.0-or-later
// The fan-out of port bytes.
#include "host/port/port_output.h"

#include <utility>

#include "host/process/run_end.h"

namespace keldrav {

PortOutput::PortOutput(std::vector<std::unique_ptr<PortSink>> sinks,
                       std::unique_ptr<PortPacer> pacer, PortRoute route)
    : sinks_(std::move(sinks)), pacer_(std::move(pacer)), route_(std::move(route)) {}

void PortOutput::write(std::uint8_t value) {
  write(std::span(&value, 1));
}

void PortOutput::write(std::span<const std::uint8_t> values) {
  activity_.wrote(values.size());
  if (!pacer_) {
    for (const auto& sink : sinks_)
      sink->write(values);
    return;
  }
  // Paced bytes go out one by one, each no earlier than its due time. A run asked to end stops
  // in the middle of a pass: at a slow rate the rest could take minutes.
  pacer_->beginStretch();
  for (std::uint8_t value : values) {
    pacer_->pace();
    if (runEndAsked())
      return;
    for (const auto& sink : sinks_)
      sink->write(value);
  }
}

void PortOutput::idle() {
  activity_.stopped();
  if (pacer_)
    pacer_->stop();
  for (const auto& sink : sinks_)
    sink->idle();
}

}  // namespace keldrav
