// SPDX-License-Identifier: GPL-2.0-or-later
// The choice of sinks from the settings, and their start.
#include "host/port/port_start.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "host/port/port_record.h"
#include "host/port/port_status.h"

namespace keldrav {

namespace {

StartResult<std::unique_ptr<PortSink>> openSoundCard(const PortEnvironment& environment,
                                                     unsigned rate, unsigned volume,
                                                     Warnings diagnostics) {
  if (!environment.soundCard)
    return deviceError("--audio: this run has no sound card");
  return environment.soundCard(rate, volume, diagnostics);
}

// Why the default port is not used: no device node at all, as on most machines today, or a
// node that is there and fails.
struct PortAbsence {
  bool noNode = false;
  std::string failure;  // the failure and its fix, for a node that is there
};

// The port's sink (GPIO lines or ppdev), none, or the start-up error. Without --port a missing
// /dev/parport0 is not an error, most machines have no parallel port: why it is missing goes
// to absence.
StartResult<std::unique_ptr<PortSink>> openPort(const PortSettings& settings,
                                                const PortEnvironment& environment,
                                                Warnings diagnostics,
                                                std::optional<PortAbsence>& absence) {
  if (settings.port == "none") {
    return std::unique_ptr<PortSink>();
  }
  if (settings.gpioPort) {
    auto lines = GpioPort::open(*settings.gpioPort, environment.gpioSystem(), diagnostics);
    if (!lines)
      return lines.error();
    return std::unique_ptr<PortSink>(std::move(*lines));
  }
  auto opened = PpdevPort::open(settings.port.value_or(kDefaultPortDevice),
                                environment.ppdevSystem(), diagnostics);
  if (opened) {
    return std::unique_ptr<PortSink>(std::move(*opened));
  }
  if (settings.port) {
    return opened.error();
  }
  absence = PortAbsence{opened.error().systemError == ENOENT, opened.error().line};
  return std::unique_ptr<PortSink>();
}

// "the record", "the record and the sound card"; "nowhere" for none.
std::string destinationsPhrase(const PortRoute& route) {
  const auto& names = route.destinations;
  if (names.empty())
    return "nowhere";
  std::string phrase = "to the " + names.front();
  for (std::size_t index = 1; index < names.size(); ++index)
    phrase += (index + 1 == names.size() ? " and the " : ", the ") + names[index];
  return phrase;
}

// "147.5 Hz a pass at 44100 bytes a second".
std::string paceText(unsigned rate) {
  return passFrequencyText(rate) + " a pass at " + std::to_string(rate) + " bytes a second";
}

// The one notice of a start without the default port: where the bytes go instead, at what
// pace, and what to do for a DAC; the port's own fix only where a node is there and fails.
std::string absenceNotice(const PortAbsence& absence, const PortRoute& route, bool soundInstead,
                          const std::optional<StartError>& cardFailure) {
  std::string notice = absence.noNode ? "no parallel port" : absence.failure;
  const std::string forDac = absence.noNode ? "--port=DEVICE for a DAC" : "";
  if (soundInstead && !cardFailure) {
    notice += (absence.noNode ? ": " : "; ") + std::string("playing on the sound card, ") +
              paceText(*route.rate);
    return forDac.empty() ? notice : notice + "; " + forDac;
  }
  if (soundInstead) {
    const std::string& cause = cardFailure->cause.empty() ? cardFailure->line : cardFailure->cause;
    notice += (absence.noNode ? " and no sound card (" : "; no sound card either (") + cause +
              "): the signal goes nowhere, " + paceText(*route.rate) + "; " +
              (forDac.empty() ? "" : forDac + ", ") + "--record=FILE keeps the bytes";
    return notice;
  }
  notice +=
      (absence.noNode ? ": " : "; ") + std::string("the bytes go ") + destinationsPhrase(route);
  if (route.rate)
    notice += ", " + paceText(*route.rate);
  return notice;
}

// Puts a started sink in its place, or gives back why it did not start.
template <typename Sink>
std::optional<StartError> take(StartResult<std::unique_ptr<Sink>> opened,
                               std::unique_ptr<PortSink>& place) {
  if (!opened) {
    return opened.error();
  }
  place = std::move(*opened);
  return std::nullopt;
}

}  // namespace

StartResult<std::unique_ptr<PortOutput>> openPortOutput(const PortSettings& settings) {
  return openPortOutput(settings, PortEnvironment{});
}

StartResult<std::unique_ptr<PortOutput>> openPortOutput(const PortSettings& settings,
                                                        const PortEnvironment& environment) {
  Warnings diagnostics = environment.diagnostics ? Warnings(*environment.diagnostics) : Warnings();
  const unsigned rate = settings.rate.value_or(kDefaultPortRate);

  // The record file is opened last: it is the one that empties an existing file, which must
  // not happen when a device then fails to start.
  std::unique_ptr<PortSink> port;  // GPIO lines or ppdev
  std::unique_ptr<PortSink> record;
  std::unique_ptr<PortSink> audio;
  std::optional<PortAbsence> noPort;  // why the default port is not used
  if (auto failed = take(openPort(settings, environment, diagnostics, noPort), port)) {
    return *failed;
  }
  // A person at the window with no port hears the signal unless they chose where it goes.
  const bool soundInstead = noPort && settings.inWindow && !settings.audio && !settings.recordFile;
  bool paceByClock = settings.rate.has_value();
  std::optional<StartError> cardFailure;  // the sound card that was to stand in for the port
  if (settings.audio) {
    if (auto failed = take(openSoundCard(environment, rate, settings.volume, diagnostics), audio)) {
      return *failed;
    }
  } else if (soundInstead) {
    auto card = openSoundCard(environment, rate, settings.volume, diagnostics);
    if (card) {
      audio = std::move(*card);
    } else {
      cardFailure = card.error();
      paceByClock = true;  // a person still sees the playing take its time
    }
  }
  if (settings.recordFile) {
    PortRecord::Settings recordSettings;
    recordSettings.rate = rate;
    auto opened =
        PortRecord::open(*settings.recordFile, recordSettings, environment.clock(), diagnostics);
    if (auto failed = take(std::move(opened), record)) {
      return *failed;
    }
  }

  const bool cardPaces = audio != nullptr;
  PortRoute route;
  if (port)
    route.destinations.push_back(settings.gpioPort ? "GPIO lines" : "parallel port");
  if (record)
    route.destinations.push_back("record");
  if (audio)
    route.destinations.push_back("sound card");
  if (cardPaces || paceByClock)
    route.rate = rate;
  if (noPort)
    diagnostics << "keldrav: " << absenceNotice(*noPort, route, soundInstead, cardFailure) << "\n";

  std::vector<std::unique_ptr<PortSink>> sinks;
  for (auto* sink : {&port, &record, &audio}) {
    if (*sink) {
      sinks.push_back(std::move(*sink));
    }
  }
  // The sound card paces the stream by itself; the clock only when nothing else does, each
  // byte to its time only where a port hears it, in blocks of milliseconds for a stream.
  std::unique_ptr<PortPacer> pacer;
  if (paceByClock && !cardPaces) {
    auto heard = [&sinks](TimingHeard how) {
      return std::any_of(sinks.begin(), sinks.end(),
                         [how](const auto& sink) { return sink->timingHeard() == how; });
    };
    const PortPacer::Timing timing = heard(TimingHeard::EachByte)   ? PortPacer::Timing::Exact
                                     : heard(TimingHeard::InBlocks) ? PortPacer::Timing::Stream
                                                                    : PortPacer::Timing::Coarse;
    pacer = std::make_unique<PortPacer>(rate, environment.clock(), timing);
  }
  auto output = std::make_unique<PortOutput>(std::move(sinks), std::move(pacer), std::move(route));
  if (settings.timingReport)
    output->reportTiming(diagnostics);
  return output;
}

}  // namespace keldrav
