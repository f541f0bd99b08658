// SPDX-License-Identifier: GPL-2.0-or-later
// The fan-out: each byte to every sink in order after the pacer, the byte count, and the
// sinks that each command line opens, with its notices and start-up error lines.
#include "host/port/port_start.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/sound_card/sound_card_sink.h"
#include "port_fakes.h"

namespace keldrav {
namespace {

using namespace port_testing;

// Writes down what reaches it under its own name. The sinks of one test share a single log, which
// also takes the fake clock's entries where a test hands it over, so the order between sinks and
// pacer shows in one list. The log is held by reference and has to outlive the sink.
class LoggingSink final : public PortSink {
 public:
  LoggingSink(std::string name, std::vector<std::string>& log)
      : name_(std::move(name)), log_(log) {}
  void write(std::uint8_t value) override { log_.push_back(name_ + " " + std::to_string(value)); }
  void idle() override { log_.push_back(name_ + " idle"); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// At 10 bytes a second byte k of the run is due at k times 100 ms, the 100000000 ns in the log.
// The first byte goes at once, so no sleep stands before it.
TEST(PortOutput, PacesThenWritesEachByteToEverySinkInOrder) {
  std::vector<std::string> log;
  FakeTime time;
  time.log = &log;
  std::vector<std::unique_ptr<PortSink>> sinks;
  for (const char* name : {"ppdev", "record", "audio"}) {
    sinks.push_back(std::make_unique<LoggingSink>(name, log));
  }
  PortOutput output(std::move(sinks),
                    std::make_unique<PortPacer>(10, std::make_unique<FakePortClock>(time),
                                                PortPacer::Timing::Exact));
  // A paced span is taken apart: byte 1 reaches the three sinks before the pacer sleeps for byte
  // 2.
  const std::uint8_t pass[] = {1, 2};
  output.write(pass);
  output.write(3);
  output.idle();  // the writing stopped: the priority is lowered once, and the run goes on
  output.idle();
  output.write(4);
  // The second idle() still reaches the sinks but logs no second "lower". Byte 4 raises the
  // priority again and then sleeps, because idle() ends the stretch of priority and not the run:
  // the byte keeps its place on the schedule, 300 ms after the start.
  EXPECT_EQ(log, (std::vector<std::string>{"raise every 100000000 ns",
                                           "ppdev 1",
                                           "record 1",
                                           "audio 1",
                                           "sleep",
                                           "ppdev 2",
                                           "record 2",
                                           "audio 2",
                                           "sleep",
                                           "ppdev 3",
                                           "record 3",
                                           "audio 3",
                                           "lower",
                                           "ppdev idle",
                                           "record idle",
                                           "audio idle",
                                           "ppdev idle",
                                           "record idle",
                                           "audio idle",
                                           "raise every 100000000 ns",
                                           "sleep",
                                           "ppdev 4",
                                           "record 4",
                                           "audio 4"}));
}

// With no pacer nothing has to happen between two bytes, so the first sink gets the entire span
// before the second sees any of it: "ppdev 2" comes before "record 1".
TEST(PortOutput, UnpacedSpansGoWholeToEachSinkWithNoPriority) {
  std::vector<std::string> log;
  FakeTime time;
  time.log = &log;
  std::vector<std::unique_ptr<PortSink>> sinks;
  for (const char* name : {"ppdev", "record"}) {
    sinks.push_back(std::make_unique<LoggingSink>(name, log));
  }
  PortOutput output(std::move(sinks), nullptr);
  const std::uint8_t pass[] = {1, 2};
  output.write(pass);
  output.idle();
  EXPECT_EQ(log, (std::vector<std::string>{"ppdev 1", "ppdev 2", "record 1", "record 2",
                                           "ppdev idle", "record idle"}));
}

class OpenPortOutputTest : public testing::Test {
 protected:
  // The factories capture this and look at the members when they are called, so a test may replace
  // ppdev, gpio or time up to the moment it opens the output.
  OpenPortOutputTest() {
    environment.ppdevSystem = [this] {
      ++ppdevOpens;
      return std::make_unique<FakePpdev>(ppdev);
    };
    environment.gpioSystem = [this] { return std::make_unique<FakeGpio>(gpio); };
    environment.clock = [this] { return std::make_unique<FakePortClock>(time); };
    // This is the real sound card code. Tests that reach it steer it through environment
    // variables, and the test of the notices puts its own function here.
    environment.soundCard = openSoundCard;
    environment.diagnostics = &diagnostics;
  }

  // ASSERT macros return void and cannot stand in a function with a result. A failed start is
  // therefore recorded with its error line and handed back as null, which callers have to check
  // with ASSERT_TRUE before they write.
  std::unique_ptr<PortOutput> open(const PortSettings& settings) {
    auto opened = openPortOutput(settings, environment);
    if (!opened) {
      ADD_FAILURE() << opened.error().line;
      return nullptr;
    }
    return std::move(*opened);
  }

  // The start-up error line as written on standard error.
  std::string failure(const PortSettings& settings) {
    auto opened = openPortOutput(settings, environment);
    if (opened) {
      ADD_FAILURE() << "opened";
      return "";
    }
    // Checked here, so each test of a start-up error also covers the exit status. The error's line
    // comes without the program's name, which is put in front for the comparison.
    EXPECT_EQ(opened.error().status, 255);
    return "keldrav: " + opened.error().line;
  }

  // A test's output is a local of its body and is gone before these members are, so the fakes can
  // still log their release and close calls here.
  TempDir dir;
  PpdevLog ppdev;
  // Counts the calls of the factory. Zero shows that the parallel port was not even tried, which
  // an empty call list alone would not tell apart from a quiet device.
  int ppdevOpens = 0;
  GpioLog gpio;
  FakeTime time;
  std::ostringstream diagnostics;
  PortEnvironment environment;
};

TEST_F(OpenPortOutputTest, WithoutPortTheDefaultDeviceIsUsedWhenItOpens) {
  auto output = open(PortSettings{});
  ASSERT_TRUE(output);
  output->write(42);
  // The destructor releases and closes the port, so the output has to go before the calls are
  // compared.
  output.reset();
  EXPECT_EQ(ppdev.calls, (std::vector<std::string>{"open /dev/parport0", "claim", "datadir 0",
                                                   "data 42", "release", "close"}));
  EXPECT_EQ(diagnostics.str(), "");
  EXPECT_TRUE(time.sleeps.empty());  // nothing paces without --rate
}

TEST_F(OpenPortOutputTest, AGivenPortThatCannotBeOpenedIsAStartUpError) {
  // The calls so far, the call that fails and its errno. A port named in the settings must open:
  // the same refusal of the default port gives a notice and lets the run go on.
  ppdev = PpdevLog{{}, "open", EACCES};
  PortSettings settings;
  settings.port = "/dev/parport1";
  EXPECT_EQ(failure(settings),
            "keldrav: cannot open the parallel port /dev/parport1: permission denied; join the "
            "group lp (usermod -aG lp $USER, then log in again)");
  EXPECT_EQ(diagnostics.str(), "");
}

TEST_F(OpenPortOutputTest, PortNoneOpensNoDevice) {
  PortSettings settings;
  settings.port = "none";
  auto output = open(settings);
  ASSERT_TRUE(output);
  output->write(1);
  // Choosing "none" is no fallback, so the run starts without the notice that an absent default
  // port brings.
  EXPECT_EQ(ppdevOpens, 0);
  EXPECT_EQ(diagnostics.str(), "");
}

TEST_F(OpenPortOutputTest, GpioLinesTakeThePortsPlacePacedByTheRate) {
  PortSettings settings;
  settings.port = "gpiochip0:0,1,2,3,4,5,6,7";
  // The settings carry the lines already parsed beside the option's text, and the chip and line
  // numbers in the expected calls come from here.
  settings.gpioPort = GpioLines{"/dev/gpiochip0", {0, 1, 2, 3, 4, 5, 6, 7}};
  settings.rate = 1000;
  settings.recordFile = dir.file("take.bin");
  auto output = open(settings);
  ASSERT_TRUE(output);
  const std::uint8_t pass[] = {7, 8};
  output->write(pass);
  // Releases the lines and completes the record file, both of which are compared below.
  output.reset();
  EXPECT_EQ(ppdevOpens, 0);
  // The chip is closed as soon as the lines are requested, since the request has its own handle.
  // Each byte is then one call that sets the eight lines together: mask 255 covers them all.
  EXPECT_EQ(gpio.calls, (std::vector<std::string>{
                            "open /dev/gpiochip0", "chip info",
                            "request 0,1,2,3,4,5,6,7 output attributes 0 consumer keldrav",
                            "close chip", "set 7 mask 255", "set 8 mask 255", "release lines"}));
  EXPECT_EQ(readBytes(settings.recordFile.value()), (std::vector<std::uint8_t>{7, 8}));
  // At 1000 bytes a second byte 1 is due after 1 ms. The record is a regular file, but the GPIO
  // lines make the timing audible, so this is an exact sleep and not a coarse one.
  EXPECT_EQ(time.sleeps.size(), 1u);  // the second byte waited for its time
  EXPECT_EQ(diagnostics.str(), "");

  // Starts from a fresh log. The first output is already gone, so nothing of it can write into the
  // new one.
  gpio = GpioLog{};
  gpio.failing = "open";
  gpio.error = ENOENT;
  EXPECT_EQ(failure(settings),
            "keldrav: cannot open the GPIO chip /dev/gpiochip0: no such chip; ls /dev/gpiochip* "
            "lists the chips there are");
}

TEST_F(OpenPortOutputTest, RateWithoutAudioPacesAndSetsTheWavRate) {
  PortSettings settings;
  settings.port = "none";
  settings.rate = 8000;
  settings.recordFile = dir.file("take.wav");
  auto output = open(settings);
  ASSERT_TRUE(output);
  for (int i = 0; i < 3; ++i) {
    output->write(static_cast<std::uint8_t>(i));
  }
  output.reset();
  // Nobody hears a regular file's timing: bytes 1 and 2 wait for 125 and 250 µs without
  // watching the clock.
  EXPECT_TRUE(time.sleeps.empty());
  ASSERT_EQ(time.coarseSleeps.size(), 2u);
  EXPECT_EQ(time.coarseSleeps[1] - PortClock::TimePoint{}, std::chrono::microseconds(250));
  const auto file = readBytes(dir.file("take.wav"));
  ASSERT_EQ(file.size(), 44u + 3u + 1u);
  EXPECT_EQ(file[24] | file[25] << 8, 8000);
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 44, file.begin() + 47),
            (std::vector<std::uint8_t>{0, 1, 2}));
}

TEST_F(OpenPortOutputTest, AudioPacesInsteadOfTheClockAndEverySinkGetsEachByte) {
  // The port and the record get the exact bytes; the card plays them at --volume.
  ScopedEnvironment variables;
  // The card's samples go into a file that can be read back, so the test needs no hardware.
  variables.useDiskAudio(dir.file("card.raw"));
  PortSettings settings;
  settings.rate = 8000;
  settings.audio = true;
  settings.volume = 40;
  settings.recordFile = dir.file("take.bin");
  auto output = open(settings);
  ASSERT_TRUE(output);
  const std::vector<std::uint8_t> bytes{1, 2, 3, 250};
  for (std::uint8_t value : bytes) {
    output->write(value);
  }
  // The files are read after the sinks are gone, when nothing can be left in a buffer.
  output.reset();
  // The card takes the bytes at its own rate. A second clock beside it would drift against it, so
  // the pacer stays out although a rate is given.
  EXPECT_TRUE(time.sleeps.empty());
  EXPECT_EQ(readBytes(dir.file("take.bin")), bytes);
  // Volume scales the distance from the middle value 128 and rounds: 1 gives 128 - 127 * 0.4 =
  // 77.2, so 77, and 250 gives 128 + 122 * 0.4 = 176.8, so 177. The silence the card plays around
  // the bytes is left out of the comparison.
  EXPECT_EQ(withoutSilence(readBytes(dir.file("card.raw"))),
            (std::vector<std::uint8_t>{77, 78, 78, 177}));
  EXPECT_EQ(ppdev.calls.size(), 3u + bytes.size() + 2u);  // open, claim, datadir .. release, close
}

// Without --port and with no /dev/parport0, the usual machine today, one calm notice says
// where the bytes go and at what pace: in the window the sound card stands in, or with no card
// the stream is paced into nothing. The port's fix is given only where a node is there and
// fails. Headless runs and runs that chose --record or --audio keep what they chose.
TEST_F(OpenPortOutputTest, WithoutTheDefaultPortOneNoticeSaysWhereTheBytesGo) {
  const std::string lp =
      "cannot open the parallel port /dev/parport0: permission denied; join the group lp "
      "(usermod -aG lp $USER, then log in again)";
  const std::string noPortBehind =
      "cannot claim the parallel port /dev/parport0: no parallel port behind this device node; "
      "check that the port is enabled and that parport_pc found it";
  // Each case sets what the machine offers and what was chosen, then what must follow. Without a
  // rate, a window run that falls back to the card or to nothing takes 44100 bytes a second, while
  // headless runs and runs into a record stay unpaced.
  const struct {
    const char* name;
    bool inWindow;
    PpdevLog ppdev;
    bool recording;
    std::optional<unsigned> rate;
    bool cardOpens;  // when it is asked for
    bool cardAsked;
    // Paced by the clock. It is false where the card plays, since the card sets the pace itself.
    bool paced;
    // The frequencies are the rate divided by the 299 bytes of a pass: 44100 / 299 is 147.5, 8000
    // / 299 is 26.8 and 1000 / 299 is 3.34.
    std::string notice;
  } cases[] = {
      {"window, card",
       true,
       {{}, "open", ENOENT},
       false,
       std::nullopt,
       true,
       true,
       false,
       "no parallel port: playing on the sound card, 147.5 Hz a pass at 44100 bytes a second; "
       "--port=DEVICE for a DAC"},
      {"window, no card",
       true,
       {{}, "open", ENOENT},
       false,
       std::nullopt,
       false,
       true,
       true,
       "no parallel port and no sound card (cannot open the sound card: none here): the signal "
       "goes nowhere, 147.5 Hz a pass at 44100 bytes a second; --port=DEVICE for a DAC, "
       "--record=FILE keeps the bytes"},
      {"window, a node refused, card",
       true,
       {{}, "open", EACCES},
       false,
       8000,
       true,
       true,
       false,
       lp + "; playing on the sound card, 26.8 Hz a pass at 8000 bytes a second"},
      {"window, a node refused, no card",
       true,
       {{}, "open", EACCES},
       false,
       std::nullopt,
       false,
       true,
       true,
       lp + "; no sound card either (cannot open the sound card: none here): the signal goes "
            "nowhere, 147.5 Hz a pass at 44100 bytes a second; --record=FILE keeps the bytes"},
      {"window, recording",
       true,
       {{}, "open", ENOENT},
       true,
       std::nullopt,
       true,
       false,
       false,
       "no parallel port: the bytes go to the record"},
      {"headless",
       false,
       {{}, "open", ENOENT},
       false,
       std::nullopt,
       true,
       false,
       false,
       "no parallel port: the bytes go nowhere"},
      {"headless, paced record",
       false,
       {{}, "open", ENOENT},
       true,
       1000,
       true,
       false,
       true,
       "no parallel port: the bytes go to the record, 3.34 Hz a pass at 1000 bytes a second"},
      {"headless, no port behind the node",
       false,
       {{}, "claim", ENXIO},
       false,
       std::nullopt,
       true,
       false,
       false,
       noPortBehind + "; the bytes go nowhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The stream, the clock and the device log are fixture members shared by the cases, so each
    // case clears what the one before left there.
    diagnostics.str("");
    time = FakeTime{};
    ppdev = c.ppdev;
    std::vector<std::string> log;
    int cardsAsked = 0;
    // The function refers to this round's log and counter, so each round has to install its own
    // before it opens the output.
    environment.soundCard = [&](unsigned rate, unsigned volume,
                                Warnings) -> StartResult<std::unique_ptr<PortSink>> {
      ++cardsAsked;
      EXPECT_EQ(rate, c.rate.value_or(44100u));
      EXPECT_EQ(volume, 50u);
      if (!c.cardOpens) {
        // The full line speaks of --audio, which nobody gave in these cases. The notice quotes the
        // cause instead, so both are filled in and the expected text tells which was used.
        StartError failure = deviceError("--audio: cannot open the sound card: none here; ...");
        failure.cause = "cannot open the sound card: none here";
        return failure;
      }
      return std::unique_ptr<PortSink>(std::make_unique<LoggingSink>("card", log));
    };
    PortSettings settings;
    settings.inWindow = c.inWindow;
    settings.rate = c.rate;
    if (c.recording)
      settings.recordFile = dir.file("take.bin");
    auto output = open(settings);
    ASSERT_TRUE(output);
    for (std::uint8_t value : std::vector<std::uint8_t>{1, 2, 3})
      output->write(value);
    EXPECT_EQ(cardsAsked, c.cardAsked ? 1 : 0);
    // The three bytes written above, if the card stands in for the port.
    EXPECT_EQ(log.size(), c.cardAsked && c.cardOpens ? 3u : 0u);
    EXPECT_TRUE(time.sleeps.empty());  // nobody hears a stream that goes nowhere
    EXPECT_EQ(time.coarseSleeps.empty(), !c.paced);
    EXPECT_EQ(diagnostics.str(), "keldrav: " + c.notice + "\n");
    // The route names where the bytes really go, so a port that failed to open does not appear in
    // it.
    EXPECT_EQ(destinationsText(output->route()),
              c.recording ? "record" : (c.cardAsked && c.cardOpens ? "sound card" : "nowhere"));
  }
}

// Paced bytes keep each to its time only where a port's DAC hears it; a pipe's reader gets
// them in blocks of milliseconds; into a regular file, /dev/null or nowhere they go out about a
// pass at a time.
TEST_F(OpenPortOutputTest, PacedBytesKeepTheTimingThatTheirSinksHear) {
  const std::string fifo = dir.file("take.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const struct {
    const char* name;
    std::optional<std::string> port;
    std::optional<std::string> record;
    std::size_t watchedSleeps;
    std::size_t coarseSleeps;
  } cases[] = {
      // 100 bytes at 1000 a second: the port waits for each byte after the first, a stream
      // for each block of 5 ms, a file for the pass.
      {"the port", std::nullopt, std::nullopt, 99, 0},
      {"the port and a regular file", std::nullopt, dir.file("take.bin"), 99, 0},
      {"the port and a FIFO", std::nullopt, fifo, 99, 0},
      {"a FIFO", "none", fifo, 0, 20},
      {"a regular file", "none", dir.file("take.wav"), 0, 1},
      {"/dev/null", "none", "/dev/null", 0, 1},
      {"nowhere", "none", std::nullopt, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    time = FakeTime{};
    PortSettings settings;
    settings.port = c.port;
    settings.recordFile = c.record;
    settings.rate = 1000;
    auto output = open(settings);
    ASSERT_TRUE(output);
    const std::vector<std::uint8_t> pass(100, 7);
    output->write(pass);
    EXPECT_EQ(time.sleeps.size(), c.watchedSleeps);
    EXPECT_EQ(time.coarseSleeps.size(), c.coarseSleeps);
  }
  char drained[1000];
  while (::read(reader, drained, sizeof drained) > 0) {
  }
  ::close(reader);
}

// A stream's reader can read each block as soon as it is due, not once a second or once the
// record's buffer is full; beside a port paced byte by byte it gets the bytes of each 5 ms.
TEST_F(OpenPortOutputTest, AStreamsReaderGetsEachBlockOnceItIsDue) {
  const std::string fifo = dir.file("take.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const bool withPort : {false, true}) {
    SCOPED_TRACE(withPort ? "with the port" : "alone");
    time = FakeTime{};
    PortSettings settings;
    settings.port = withPort ? std::nullopt : std::optional<std::string>("none");
    settings.recordFile = fifo;
    settings.rate = 8000;
    auto output = open(settings);
    ASSERT_TRUE(output);
    std::vector<std::uint8_t> pass(299);
    for (std::size_t i = 0; i < pass.size(); ++i)
      pass[i] = static_cast<std::uint8_t>(i);
    output->write(pass);
    // 299 bytes in blocks of 40 (5 ms at 8000): all of them are in the pipe once the pass has
    // gone, but for the last 19 beside the port, which follow with the next block or the
    // writing's end.
    std::vector<std::uint8_t> got(400);
    auto readable = [&] { return std::max<ssize_t>(0, ::read(reader, got.data(), got.size())); };
    const std::size_t expected = withPort ? 280 : 299;
    ASSERT_EQ(readable(), static_cast<ssize_t>(expected));
    got.resize(expected);
    EXPECT_EQ(got, std::vector<std::uint8_t>(pass.begin(), pass.begin() + expected));
    got.resize(400);
    output->idle();
    EXPECT_EQ(readable(), static_cast<ssize_t>(299 - expected));
  }
  ::close(reader);
}

// --timing-report: one line at the end, on how the paced bytes kept to their times, however
// they went out; a stream the clock did not pace says so.
TEST_F(OpenPortOutputTest, TheTimingReportIsOneLineAtTheEnd) {
  const struct {
    const char* name;
    std::optional<std::string> port;
    std::optional<unsigned> rate;
    std::string line;
  } cases[] = {
      {"the port", std::nullopt, 1000,
       "keldrav: timing at 1000 bytes a second, kept 1000.00, each byte to its time: 600 bytes "
       "late by p50 0.00 \u00b5s, p99 0.00 \u00b5s, p99.9 0.00 \u00b5s, max 0.00 \u00b5s\n"},
      // Into nowhere a pass goes out at once when its last byte is due: its first byte is
      // late by 99 periods, its middle one by 49 (told within the tally's few per cent).
      {"nowhere", "none", 1000,
       "keldrav: timing at 1000 bytes a second, kept 1000.00, in blocks of up to 100 ms, as "
       "nothing hears the timing: 600 bytes late by p50 48.76 ms, p99 97.52 ms, p99.9 99.00 ms, "
       "max 99.00 ms\n"},
      {"unpaced", std::nullopt, std::nullopt,
       "keldrav: timing: no bytes were paced by the clock (no --rate)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    time = FakeTime{};
    diagnostics.str("");
    PortSettings settings;
    settings.port = c.port;
    settings.rate = c.rate;
    settings.timingReport = true;
    auto output = open(settings);
    ASSERT_TRUE(output);
    const std::vector<std::uint8_t> pass(100, 7);
    for (int passes = 0; passes < 6; ++passes)
      output->write(pass);
    EXPECT_EQ(diagnostics.str(), "");
    output.reset();
    EXPECT_EQ(diagnostics.str(), c.line);
  }
}

TEST_F(OpenPortOutputTest, AFailingDeviceLeavesAnExistingRecordFileAlone) {
  const std::string path = dir.file("keep.wav");
  // The temporary stream closes at the end of the statement, so the old content is in the file
  // before the output is opened.
  std::ofstream(path) << "old take";
  ScopedEnvironment variables;
  // SDL finds no driver of this name, so the card fails on any machine.
  variables.set("SDL_AUDIODRIVER", "no-such-driver");
  PortSettings settings;
  settings.audio = true;
  settings.recordFile = path;
  // rfind with position 0 can match at the start alone, which makes this a test of the prefix. The
  // rest of the line depends on SDL.
  EXPECT_EQ(failure(settings).rfind("keldrav: --audio: ", 0), 0u);
  // Creating the record empties an existing file, so it has to come after the devices. Opened
  // earlier, it would have cost the old take in a run that never started.
  const auto kept = readBytes(path);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "old take");
  // The port opened before the card failed is released again.
  EXPECT_EQ(ppdev.calls.back(), "close");
}

TEST_F(OpenPortOutputTest, ARecordFileThatCannotBeCreatedIsAStartUpError) {
  PortSettings settings;
  // The directory does not exist, and opening the record does not create it.
  settings.recordFile = dir.file("missing/take.bin");
  EXPECT_EQ(failure(settings).rfind("keldrav: cannot create the record file ", 0), 0u);
  // The record comes after the port, so its failure has to give back a port that is already
  // claimed.
  EXPECT_EQ(ppdev.calls.back(), "close");
}

}  // namespace
}  // namespace keldrav
