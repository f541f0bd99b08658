// SPDX-License-Identifier: GPL-2.0-or-later
// The record file byte for byte: raw, WAV parsed back, the periodic flush, the size limit and
// failing files.
#include "host/port/port_record.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "port_fakes.h"

namespace keldrav {
namespace {

using namespace port_testing;

// The bytes become int before the shift. The top one is cast first, since a value of 128 or more
// shifted by 24 does not fit in an int. 44100 is stored as 68, 172, 0, 0 and read as 68 + 172 *
// 256. The four bytes from at have to lie inside the vector.
std::uint32_t little32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t little16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Takes count bytes from at as characters, to compare chunk names. The range has to lie inside the
// vector.
std::string text(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t count) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

// A WAV file read back the way a player reads it.
struct Wav {
  std::uint16_t format, channels, blockAlign, bits;
  std::uint32_t rate, byteRate, riffSize;
  std::vector<std::uint8_t> samples;
};

// Expects the one layout the recorder writes, with the fmt chunk at 12, the data chunk at 36 and
// samples from 44. It also works on a file still being written, where the sizes in the header have
// to match what is on disk at that moment.
Wav parseWav(const std::vector<std::uint8_t>& file) {
  EXPECT_GE(file.size(), 44u);
  EXPECT_EQ(text(file, 0, 4), "RIFF");
  EXPECT_EQ(text(file, 8, 8), "WAVEfmt ");
  EXPECT_EQ(little32(file, 16), 16u);
  EXPECT_EQ(text(file, 36, 4), "data");
  // The values follow the order of the struct's fields, not the order in the file.
  Wav wav{little16(file, 20), little16(file, 22), little16(file, 32), little16(file, 34),
          little32(file, 24), little32(file, 28), little32(file, 4),  {}};
  const std::uint32_t dataSize = little32(file, 40);
  // The file may be longer than its samples by the pad byte, which the data size does not count.
  // Taking just dataSize bytes below keeps the pad out of the samples.
  EXPECT_LE(44u + dataSize, file.size());
  // The RIFF size covers everything after its own field, so it is the file's size less 8.
  EXPECT_EQ(wav.riffSize, file.size() - 8);
  wav.samples.assign(file.begin() + 44, file.begin() + 44 + dataSize);
  return wav;
}

// The step of 7 runs through all 256 values before it repeats, and i / 256 shifts each further
// block by one: byte 0 is 0 and byte 256 is 1. A block of 256 bytes that is lost or swapped with
// its neighbour therefore shows.
std::vector<std::uint8_t> pattern(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  }
  return bytes;
}

class PortRecordTest : public testing::Test {
 protected:
  // Returns null after recording the failure, so callers check the result with ASSERT_TRUE. The
  // sink writes its warnings to the fixture's stream, which outlives it.
  std::unique_ptr<PortRecord> open(const std::string& path, PortRecord::Settings settings = {}) {
    auto opened = PortRecord::open(path, settings, std::make_unique<FakePortClock>(time), warnings);
    if (!opened) {
      ADD_FAILURE() << opened.error().line;
      return nullptr;
    }
    return std::move(*opened);
  }

  // piece: 1 writes byte by byte; more hands the bytes over in spans of that size, as the
  // player hands over its passes.
  void record(const std::string& path, const std::vector<std::uint8_t>& bytes,
              PortRecord::Settings settings = {}, std::size_t piece = 1) {
    // The sink is a local, so the file is finished and closed when record returns and can be read
    // at once.
    auto sink = open(path, settings);
    ASSERT_TRUE(sink);
    // The last span is whatever is left: 200,001 bytes in pieces of 65,537 end with one of 3,390.
    // A piece of 0 would never advance.
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      const std::span<const std::uint8_t> rest(bytes.data() + at, bytes.size() - at);
      if (piece == 1) {
        sink->write(rest[0]);
      } else {
        sink->write(rest.first(std::min(piece, rest.size())));
      }
    }
  }

  TempDir dir;
  FakeTime time;
  std::ostringstream warnings;
};

// The last ending decides, and it needs its dot: "out.wav.txt", "wav" and "out_wav" are raw.
TEST(RecordName, WavByItsEndingInAnyCase) {
  const struct {
    const char* name;
    bool wav;
  } cases[] = {{"out.wav", true},      {"OUT.WAV", true},  {"Take.Wav", true},
               {"dir/x.wAV", true},    {"out.raw", false}, {"out.wave", false},
               {"out.wav.txt", false}, {"wav", false},     {"out_wav", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(isWavName(c.name), c.wav) << c.name;
  }
}

TEST_F(PortRecordTest, RawHoldsExactlyThePortBytes) {
  // More than the write buffer holds, so the stream crosses several flushes.
  const auto bytes = pattern(200'001);
  record(dir.file("out.bin"), bytes);
  EXPECT_EQ(readBytes(dir.file("out.bin")), bytes);
  EXPECT_EQ(warnings.str(), "");
}

TEST_F(PortRecordTest, SpansOfAnySizeKeepEveryByteAndTheLimit) {
  // Spans shorter than the buffer, straddling its end, longer than it, and one for the lot;
  // the limits cut a span in its middle.
  const auto bytes = pattern(200'001);
  const struct {
    const char* name;
    std::uint64_t limit;
    // What the limit leaves. In cap.wav 100,045 less the header of 44 is 100,001, an odd room, so
    // one byte is kept for the pad and 100,000 samples remain.
    std::size_t samples;
  } cases[] = {{"all.raw", PortRecord::kSizeLimit, bytes.size()},
               {"all.wav", PortRecord::kSizeLimit, bytes.size()},
               {"cap.raw", 100'000, 100'000},
               {"cap.wav", 100'045, 100'000}};
  for (const auto& c : cases) {
    for (std::size_t piece : {299u, 65'535u, 65'537u, 200'001u}) {
      SCOPED_TRACE(std::string(c.name) + " in spans of " + std::to_string(piece));
      warnings.str("");
      const std::string path = dir.file(std::to_string(piece) + c.name);
      record(path, bytes, {44100, c.limit}, piece);
      const std::vector<std::uint8_t> kept(bytes.begin(),
                                           bytes.begin() + static_cast<std::ptrdiff_t>(c.samples));
      const auto file = readBytes(path);
      EXPECT_EQ(isWavName(c.name) ? parseWav(file).samples : file, kept);
      // Spans go on arriving after the limit is reached, and they must add no further warning.
      EXPECT_EQ(lineCount(warnings.str()), c.samples < bytes.size() ? 1 : 0) << warnings.str();
    }
  }
}

TEST_F(PortRecordTest, WavParsesBackAsUnsignedMonoAtTheRate) {
  // Odd counts end with the pad byte that RIFF asks for after an odd chunk.
  for (std::size_t count : {0u, 1u, 2u, 299u, 200'000u}) {
    SCOPED_TRACE(count);
    const auto bytes = pattern(count);
    const std::string path = dir.file("take" + std::to_string(count) + ".WAV");
    record(path, bytes, {8000, PortRecord::kSizeLimit});
    const auto file = readBytes(path);
    // 299 samples make 44 + 299 + 1 = 344 bytes, and none at all still leave a complete header of
    // 44.
    EXPECT_EQ(file.size(), 44 + count + count % 2);
    const Wav wav = parseWav(file);
    EXPECT_EQ(wav.format, 1);  // PCM
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 8);
    EXPECT_EQ(wav.blockAlign, 1);
    EXPECT_EQ(wav.rate, 8000u);
    // One channel of one byte a sample makes the byte rate equal to the sample rate.
    EXPECT_EQ(wav.byteRate, 8000u);
    EXPECT_EQ(wav.samples, bytes);
  }
}

TEST_F(PortRecordTest, AWavOfARunThatIsKilledIsReadableUpToTheLastSecond) {
  const std::string path = dir.file("live.wav");
  auto sink = open(path, {16, PortRecord::kSizeLimit});  // 16 Hz: the clock is read each 4 bytes
  ASSERT_TRUE(sink);
  sink->write(10);
  sink->write(20);
  EXPECT_TRUE(parseWav(readBytes(path)).samples.empty());  // still buffered

  time.advance(std::chrono::milliseconds(999));
  sink->write(30);
  EXPECT_TRUE(parseWav(readBytes(path)).samples.empty());

  time.advance(std::chrono::milliseconds(1));
  sink->write(40);
  EXPECT_EQ(parseWav(readBytes(path)).samples, (std::vector<std::uint8_t>{10, 20, 30, 40}));

  sink->write(50);
  sink->flush();
  EXPECT_EQ(parseWav(readBytes(path)).samples, (std::vector<std::uint8_t>{10, 20, 30, 40, 50}));
}

TEST_F(PortRecordTest, StopsGrowingAtTheLimitWithOneWarning) {
  const struct {
    const char* name;
    // The limit counts the whole file with its header: 144 leaves 100 samples. With 145, 101
    // samples and their pad would come to 146.
    std::uint64_t limit;
    std::size_t fileSize;
    std::size_t samples;
  } cases[] = {
      {"cap.raw", 100, 100, 100},
      {"cap.wav", 144, 144, 100},
      // An odd room for data leaves space for the pad byte: 100 samples, not 101.
      {"odd.wav", 145, 144, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.str("");
    const auto bytes = pattern(150);
    record(dir.file(c.name), bytes, {44100, c.limit});
    const auto file = readBytes(dir.file(c.name));
    EXPECT_EQ(file.size(), c.fileSize);
    const std::vector<std::uint8_t> kept(bytes.begin(),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(c.samples));
    if (isWavName(c.name)) {
      EXPECT_EQ(parseWav(file).samples, kept);
    } else {
      EXPECT_EQ(file, kept);
    }
    EXPECT_EQ(lineCount(warnings.str()), 1) << warnings.str();
    // The warning names the limit and not the size reached, so odd.wav reports 145 bytes while its
    // file holds 144.
    EXPECT_NE(warnings.str().find("reached " + std::to_string(c.limit) + " bytes"),
              std::string::npos)
        << warnings.str();
  }
}

// The record on standard output writes into a pipe without blocking, through a descriptor of
// its own: the one shared with the shell and the other programs on the pipe stays blocking.
TEST_F(PortRecordTest, StandardOutputIntoAPipeGetsTheBytesAndStaysAsItWas) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const int saved = ::dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(::dup2(ends[1], STDOUT_FILENO), STDOUT_FILENO);
  const auto bytes = pattern(1000);
  {
    auto sink = open("-");
    ASSERT_TRUE(sink);
    EXPECT_EQ(sink->timingHeard(), TimingHeard::InBlocks);
    sink->write(bytes);
  }
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(ends[1]);
  EXPECT_EQ(flags & O_NONBLOCK, 0);
  std::vector<std::uint8_t> got(2000);
  const ssize_t read = ::read(ends[0], got.data(), got.size());
  ::close(ends[0]);
  ASSERT_EQ(read, 1000);
  got.resize(1000);
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(warnings.str(), "");
}

TEST_F(PortRecordTest, AFileThatCannotBeCreatedIsAStartUpError) {
  const std::string path = dir.file("missing/out.wav");
  auto opened = PortRecord::open(path, {}, std::make_unique<FakePortClock>(time), warnings);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().line,
            "cannot create the record file " + path + ": " + std::strerror(ENOENT));
}

TEST_F(PortRecordTest, AFullDiskStopsRecordingButNotPlaying) {
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  // The WAV header is written at once, so a full disk shows at start-up.
  const std::string fullWav = dir.file("full.wav");
  // On Linux each write to /dev/full fails with ENOSPC. The link gives the device a name that ends
  // in .wav, so the recorder has a header to write.
  std::filesystem::create_symlink("/dev/full", fullWav);
  auto opened = PortRecord::open(fullWav, {}, std::make_unique<FakePortClock>(time), warnings);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().line,
            "cannot write the record file " + fullWav + ": " + std::strerror(ENOSPC));

  // Under its own name the device is a raw record. Nothing is written when it opens, so the start
  // succeeds and the error comes with the first flush.
  auto sink = open("/dev/full");
  ASSERT_TRUE(sink);
  // More bytes than the buffer holds, so the failure falls in the middle of the writing and the
  // calls after it have to go on quietly.
  for (int i = 0; i < 200'000; ++i) {
    sink->write(1);
  }
  // Closing comes before the count, so a second warning from the last flush would be noticed.
  sink.reset();
  EXPECT_EQ(lineCount(warnings.str()), 1) << warnings.str();
  EXPECT_NE(warnings.str().find(std::strerror(ENOSPC)), std::string::npos) << warnings.str();
}

}  // namespace
}  // namespace keldrav
