// SPDX-License-Identifier: GPL-2.0-or-later
// The port's byte stream fanned out to every open sink, in the order they were given, paced
// by the pacer when there is one; what it did and where the bytes go, for the window's title.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "host/machine/port_sink.h"
#include "host/port/port_pacer.h"
#include "host/port/port_status.h"
#include "host/process/warnings.h"

namespace keldrav {

class PortOutput final : public PortSink {
 public:
  // sinks in the order they receive each byte; pacer may be null; route names them.
  PortOutput(std::vector<std::unique_ptr<PortSink>> sinks, std::unique_ptr<PortPacer> pacer,
             PortRoute route = {});
  // Writes the timing report when one was asked for, then closes the sinks.
  ~PortOutput() override;
  PortOutput(const PortOutput&) = delete;
  PortOutput& operator=(const PortOutput&) = delete;

  // At the end, one line to warnings on how the paced bytes kept to their times.
  void reportTiming(Warnings warnings);

  void write(std::uint8_t value) override;
  void write(std::span<const std::uint8_t> values) override;
  void idle() override;

  const PortRoute& route() const { return route_; }
  const PortActivity& activity() const { return activity_; }

 private:
  // The sinks hand on the paced bytes they hold, where anyone waits for them.
  void handOn();

  std::vector<std::unique_ptr<PortSink>> sinks_;
  std::unique_ptr<PortPacer> pacer_;
  std::size_t unhanded_ = 0;  // paced bytes written since the sinks last handed theirs on
  PortRoute route_;
  PortActivity activity_;
  std::optional<Warnings> timingReport_;
};

}  // namespace keldrav
