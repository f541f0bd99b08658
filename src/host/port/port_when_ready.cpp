// SPDX-License-Identifier: GPL-2.0-or-later
// The port sinks started when the run is ready for them.
#include "host/port/port_when_ready.h"

#include <utility>

namespace keldrav {

// Opens the sinks when called and connects them to the machine then or, if held back, at release.
PortWhenReady::PortWhenReady(PortSettings settings, PortEnvironment environment, HostMachine& host,
                             bool heldBack)
    : settings_(std::move(settings)),
      environment_(std::move(environment)),
      host_(host),
      heldBack_(heldBack) {}

std::optional<StartError> PortWhenReady::operator()() {
  auto started = openPortOutput(settings_, environment_);
  if (!started)
    return started.error();
  port_ = std::move(*started);
  host_.usePort(heldBack_ ? nullptr : port_.get());
  // PortStatus keeps a reference to the activity, so port_ is set first.
  status_.emplace(port_->route(), port_->activity());
  return std::nullopt;
}

void PortWhenReady::release() {
  // Released before the start, port_ is still null; the cleared flag then makes operator() connect
  // the port itself.
  heldBack_ = false;
  host_.usePort(port_.get());
}

std::string PortWhenReady::statusText() {
  return status_ ? status_->text(PortStatus::Clock::now()) : std::string();
}

}  // namespace keldrav
