// SPDX-License-Identifier: GPL-2.0-or-later
// The sound card sink on SDL's disk driver: the card receives exactly the port bytes as 8-bit
// unsigned samples, the device is closed while nothing plays, and a card that cannot start
// gives one line.
#include "host/sound_card/sound_card_sink.h"

#include "host/machine/port_samples.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "host/port/port_fakes.h"

namespace keldrav {
namespace {

using namespace port_testing;

// Port bytes without the silence value, so that the silence the card plays before the first
// sample and after the last can be told apart from them.
std::vector<std::uint8_t> audibleBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; bytes.size() < count; ++i) {
    const auto value = static_cast<std::uint8_t>(i * 5);
    if (value != 0x80) {
      bytes.push_back(value);
    }
  }
  return bytes;
}

TEST(SoundCardSink, TheCardPlaysEachPortByteAsOneSample) {
  TempDir dir;
  ScopedEnvironment environment;
  environment.useDiskAudio(dir.file("card.raw"));
  // More than the 50 ms queue holds at 44100 Hz, so writes wait for the card, and a count
  // that leaves a part chunk for the end.
  const auto bytes = audibleBytes(5003);
  std::ostringstream warnings;
  {
    auto opened = SoundCardSink::open(44100, 100, warnings);
    ASSERT_TRUE(opened) << opened.error().line;
    auto& audio = **opened;
    for (std::uint8_t value : bytes) {
      audio.write(value);
    }
  }
  EXPECT_EQ(withoutSilence(readBytes(dir.file("card.raw"))), bytes);
  EXPECT_EQ(warnings.str(), "");
}

// Before the first play and between plays the device is closed: the disk driver's file, which
// a running device keeps filling with silence, stops growing. The next bytes open it again (the
// driver then starts its file afresh).
TEST(SoundCardSink, TheDeviceIsClosedWhileNothingPlays) {
  TempDir dir;
  ScopedEnvironment environment;
  environment.useDiskAudio(dir.file("card.raw"));
  std::ostringstream warnings;
  auto opened = SoundCardSink::open(8000, 100, warnings);
  ASSERT_TRUE(opened) << opened.error().line;
  auto& audio = **opened;
  const auto checked = readBytes(dir.file("card.raw")).size();  // the opening's check
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(readBytes(dir.file("card.raw")).size(), checked) << "playing before any byte";
  const auto first = audibleBytes(1000);
  audio.write(first);
  audio.idle();
  const auto played = readBytes(dir.file("card.raw"));
  EXPECT_EQ(withoutSilence(played), first);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(readBytes(dir.file("card.raw")).size(), played.size()) << "still playing silence";
  const auto second = audibleBytes(300);
  audio.write(second);
  opened->reset();
  EXPECT_EQ(withoutSilence(readBytes(dir.file("card.raw"))), second);
  EXPECT_EQ(warnings.str(), "");
}

// The monitor's level scales each sample's distance from the midpoint; 100 % is the port byte.
TEST(SoundCardSink, TheVolumeScalesAroundTheMidpoint) {
  const struct {
    unsigned volume;
    std::uint8_t value;
    std::uint8_t level;
  } cases[] = {
      {100, 0, 0},    {100, 255, 255}, {100, 77, 77},  {50, 0, 64}, {50, 255, 192}, {50, 128, 128},
      {50, 127, 127}, {50, 129, 129},  {50, 126, 127}, {25, 0, 96}, {0, 0, 128},    {0, 255, 128},
  };
  for (const auto& [volume, value, level] : cases) {
    SCOPED_TRACE(std::to_string(volume) + " % of " + std::to_string(value));
    EXPECT_EQ(sampleLevel(value, volume), level);
  }
  TempDir dir;
  ScopedEnvironment environment;
  environment.useDiskAudio(dir.file("card.raw"));
  std::ostringstream warnings;
  {
    auto opened = SoundCardSink::open(44100, 50, warnings);
    ASSERT_TRUE(opened) << opened.error().line;
    for (std::uint8_t value : std::vector<std::uint8_t>{0, 255, 100})
      (*opened)->write(value);
  }
  EXPECT_EQ(withoutSilence(readBytes(dir.file("card.raw"))),
            (std::vector<std::uint8_t>{64, 192, 114}));
}

TEST(SoundCardSink, ACardThatCannotStartIsOneLine) {
  ScopedEnvironment environment;
  environment.set("SDL_AUDIODRIVER", "no-such-driver");
  std::ostringstream warnings;
  auto opened = SoundCardSink::open(44100, 100, warnings);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().status, 255);
  const std::string& line = opened.error().line;
  EXPECT_EQ(line.rfind("--audio: ", 0), 0u) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_GT(line.size(), std::string("--audio: ").size());
}

}  // namespace
}  // namespace keldrav
