// The fan-out of port bytes, and the choice of sinks from the command line.
#include "host/port/port_output.h"

#include <iostream>
#include <optional>
#include <utility>

#include "host/port/port_audio.h"

namespace keldrav {

PortOutput::PortOutput(std::vector<std::unique_ptr<PortSink>> sinks,
                       std::unique_ptr<PortPacer> pacer)
    : sinks_(std::move(sinks)), pacer_(std::move(pacer)) {}

void PortOutput::write(std::uint8_t value) {
  if (pacer_) {
    pacer_->pace();
  }
  for (const auto& sink : sinks_) {
    sink->write(value);
  }
  ++written_;
}

void PortOutput::write(std::span<const std::uint8_t> values) {
  if (pacer_) {
    // Paced bytes go out one by one, each no earlier than its due time.
    for (std::uint8_t value : values)
      write(value);
    return;
  }
  for (const auto& sink : sinks_) {
    sink->write(values);
  }
  written_ += values.size();
}

namespace {

// A sink that started (or none was asked for), or the start-up error line.
using OpenedSink = std::variant<std::unique_ptr<PortSink>, std::string>;

// The ppdev sink, none, or the error line. Without --port a missing /dev/parport0 is only a
// notice: most machines have no parallel port.
OpenedSink openPpdev(const Options& options, const PortEnvironment& environment,
                     std::ostream& diagnostics) {
  if (options.port == "none") {
    return std::unique_ptr<PortSink>();
  }
  const std::string device = options.port.value_or(kDefaultPortDevice);
  auto opened = PpdevPort::open(device, environment.ppdevSystem(), diagnostics);
  if (auto* port = std::get_if<std::unique_ptr<PpdevPort>>(&opened)) {
    return std::unique_ptr<PortSink>(std::move(*port));
  }
  const std::string cause = describePpdevFailure(device, std::get<PpdevFailure>(opened));
  if (options.port) {
    return "keldrav: " + cause;
  }
  diagnostics << "keldrav: " << cause << "; playing without a parallel port\n";
  return std::unique_ptr<PortSink>();
}

template <typename Sink>
OpenedSink asSink(std::variant<std::unique_ptr<Sink>, std::string> opened) {
  if (auto* line = std::get_if<std::string>(&opened)) {
    return std::move(*line);
  }
  return std::unique_ptr<PortSink>(std::move(std::get<std::unique_ptr<Sink>>(opened)));
}

// Puts an opened sink in its place, or gives back the start-up error line.
std::optional<std::string> take(OpenedSink opened, std::unique_ptr<PortSink>& place) {
  if (auto* line = std::get_if<std::string>(&opened)) {
    return std::move(*line);
  }
  place = std::move(std::get<std::unique_ptr<PortSink>>(opened));
  return std::nullopt;
}

}  // namespace

std::variant<std::unique_ptr<PortOutput>, std::string> openPortOutput(const Options& options) {
  return openPortOutput(options, PortEnvironment{});
}

std::variant<std::unique_ptr<PortOutput>, std::string> openPortOutput(
    const Options& options, const PortEnvironment& environment) {
  std::ostream& diagnostics = environment.diagnostics ? *environment.diagnostics : std::cerr;
  if (options.rate == 0u) {
    return std::string("keldrav: --rate must be at least 1");
  }
  const unsigned rate = options.rate.value_or(kDefaultPortRate);

  // The record file is opened last: it is the one that empties an existing file, which must
  // not happen when a device then fails to start.
  std::unique_ptr<PortSink> ppdev;
  std::unique_ptr<PortSink> record;
  std::unique_ptr<PortSink> audio;
  if (auto line = take(openPpdev(options, environment, diagnostics), ppdev)) {
    return *line;
  }
  if (options.audio) {
    if (auto line = take(asSink(PortAudio::open(rate, diagnostics)), audio)) {
      return *line;
    }
  }
  if (options.recordFile) {
    PortRecord::Settings settings;
    settings.rate = rate;
    auto opened = PortRecord::open(*options.recordFile, settings, environment.clock(), diagnostics);
    if (auto line = take(asSink(std::move(opened)), record)) {
      return *line;
    }
  }

  std::vector<std::unique_ptr<PortSink>> sinks;
  for (auto* sink : {&ppdev, &record, &audio}) {
    if (*sink) {
      sinks.push_back(std::move(*sink));
    }
  }
  // The sound card paces the stream by itself; the clock only when nothing else does.
  std::unique_ptr<PortPacer> pacer;
  if (options.rate && !options.audio) {
    pacer = std::make_unique<PortPacer>(rate, environment.clock());
  }
  return std::make_unique<PortOutput>(std::move(sinks), std::move(pacer));
}

}  // namespace keldrav
