// SPDX-License-Identifier: GPL-2.0-or-later
// The fan-out of port bytes.
#include "host/port/port_output.h"

#include <string>
#include <utility>

#include "host/process/end_request.h"

namespace keldrav {

PortOutput::PortOutput(std::vector<std::unique_ptr<PortSink>> sinks,
                       std::unique_ptr<PortPacer> pacer, PortRoute route)
    : sinks_(std::move(sinks)), pacer_(std::move(pacer)), route_(std::move(route)) {}

PortOutput::~PortOutput() {
  if (!timingReport_)
    return;
  *timingReport_ << "keldrav: "
                 << (pacer_ ? pacer_->timingReport()
                            : std::string("timing: no bytes were paced by the clock (") +
                                  (route_.rate ? "the sound card set the pace" : "no --rate") + ")")
                 << '\n';
}

void PortOutput::reportTiming(Warnings warnings) {
  timingReport_ = warnings;
  if (pacer_)
    pacer_->keepTally();
}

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
  // Paced bytes go out a block at a time, each no earlier than its due time. A run asked to
  // end stops in the middle of a pass: at a slow rate the rest could take minutes.
  pacer_->beginStretch();
  const bool exact = pacer_->timing() == PortPacer::Timing::Exact;
  while (!values.empty()) {
    const std::span<const std::uint8_t> block = values.first(pacer_->blockLength(values.size()));
    pacer_->pace(block.size());
    if (runEndAsked())
      return;
    for (const auto& sink : sinks_)
      sink->write(block);
    pacer_->sent();
    values = values.subspan(block.size());
    // A stream's reader gets each block as it falls due; beside a port paced byte by byte, a
    // block's worth at a time.
    unhanded_ += block.size();
    if (!exact || unhanded_ >= pacer_->streamBlockLength())
      handOn();
  }
}

void PortOutput::handOn() {
  if (pacer_->timing() == PortPacer::Timing::Coarse)
    return;  // nobody waits for the bytes: the sinks keep them as they see fit
  unhanded_ = 0;
  for (const auto& sink : sinks_)
    sink->handOn();
}

void PortOutput::idle() {
  activity_.stopped();
  if (pacer_) {
    pacer_->stop();
    if (unhanded_ > 0)
      handOn();
  }
  for (const auto& sink : sinks_)
    sink->idle();
}

}  // namespace keldrav
