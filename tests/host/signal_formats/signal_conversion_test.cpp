// SPDX-License-Identifier: GPL-2.0-or-later
// The exports and imports of a signal: every export converts back to the same signal file,
// --points tiles one period exactly, other tools' files become a signal, and a signal file
// is read as the program's load reads it.
#include "host/signal_formats/signal_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/run_time_error.h"
#include "host/signal_formats/format_error.h"
#include "host/signal_formats/signal_samples.h"
#include "host/signal_formats/wav_format.h"
#include "text_helpers.h"

namespace keldrav {
namespace {

// Checks that a signal survives the way out to a file and back, that other tools' files become a
// signal, and that unusable ones are refused with a stated cause. A SampleBuffer goes through
// exportSignal to a string, and bytesOf hands such a string to importSignal; playedPass then
// reduces a buffer to the 299 bytes of one pass, which several tests compare. The input files are
// built in memory by small helpers, so nothing is read from disk. A buffer's played samples begin
// at index 21, whereas a pass begins at 0, so the two indices differ by 21.
struct RoundTrip {
  const char* name;
  SignalFormat format;
  ExportSettings settings;
};

// importSignal is given the format but not the settings, so the number of passes, the number of
// points or the normalized scale has to be recovered from the file's own content.
TEST(SignalConversionTest, EveryExportConvertsBackToTheSameSignalFile) {
  const RoundTrip cases[] = {
      {"txt", SignalFormat::Text, {}},
      {"csv", SignalFormat::Csv, {}},
      {"csv of 3 passes", SignalFormat::Csv, {.passes = 3}},
      {"normalized csv", SignalFormat::Csv, {.normalized = true}},
      {"wav", SignalFormat::Wav, {}},
      {"wav of 5 passes at 8000 Hz", SignalFormat::Wav, {.rate = 8000, .passes = 5}},
      {"wav of 2048 points", SignalFormat::Wav, {.points = 2048}},
      {"raw", SignalFormat::Raw, {}},
      {"arb", SignalFormat::Arb, {}},
      {"arb of 16384 points", SignalFormat::Arb, {.points = 16384}},
      {"csv of 8192 points", SignalFormat::Csv, {.points = 8192}},
      {"raw of 300 points", SignalFormat::Raw, {.points = 300}},
      {"raw of 700 points", SignalFormat::Raw, {.points = 700}},
  };
  // drawnSine stays within 10 to 190, while everyByte reaches each level and jumps far between
  // neighbours, so a sample that took in part of its neighbour would come back changed.
  for (const SampleBuffer& signal : {drawnSine(), everyByte()}) {
    const std::string text = textOf(signal);
    for (const RoundTrip& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string exported = exportSignal(signal, c.format, c.settings);
      EXPECT_EQ(textOf(importSignal(bytesOf(exported), c.format, Levels::Bytes)), text);
    }
  }
}

TEST(SignalConversionTest, PointsTileOnePeriodExactlyAndHoldEachByteForItsStretch) {
  const PassBytes pass = playedPass(everyByte());
  // None of these counts is a multiple of 299, so the samples cannot all get the same number of
  // points. With 300, points 0 and 1 both fall in sample 0 (1 * 299 / 300 = 0.997) and the other
  // 298 samples get one point each.
  for (const std::size_t points : {std::size_t{2048}, std::size_t{8192}, std::size_t{16384},
                                   std::size_t{300}, std::size_t{1000}}) {
    SCOPED_TRACE(points);
    const std::vector<std::uint8_t> period = periodOfPoints(pass, points);
    ASSERT_EQ(period.size(), points);
    // The period starts on the first byte and ends on the last: played again, it tiles.
    EXPECT_EQ(period.front(), pass.front());
    // The last point lies 299 / points of a sample before the end, which is less than one whole
    // sample for these counts, so it still falls in sample 298.
    EXPECT_EQ(period.back(), pass.back());
    // Each point is the byte of the sample playing at its moment, so no point is off by a
    // level, and each edge is less than a point away from its moment.
    for (std::size_t j = 0; j < points; ++j) {
      // The moment is measured in samples, and its whole part is the sample playing then: with
      // 1000 points, point 4 is at 4 * 299 / 1000 = 1.196, in sample 1.
      const double moment = static_cast<double>(j) * kPassLength / static_cast<double>(points);
      const auto playing = static_cast<std::size_t>(moment);
      ASSERT_EQ(period[j], pass[playing]) << j;
    }
    // Every sample keeps its time: the points of sample i are within a point of i / 299 of
    // the period.
    std::vector<std::size_t> count(kPassLength);
    // Whole-number division rounds down just as the cast above does, so this counts the same
    // places that the period was compared with.
    for (std::size_t j = 0; j < points; ++j)
      ++count[j * kPassLength / points];
    // With 1000 points, 1000 / 299 rounds down to 3, so each sample holds 3 or 4 points: 103
    // samples hold 4 and 196 hold 3, which makes 1000.
    for (const std::size_t held : count) {
      EXPECT_GE(held, points / kPassLength);
      EXPECT_LE(held, points / kPassLength + 1);
    }
  }
}

// Walks through the file in the order it is laid out: header, three passes, pad byte, loop chunk.
// It then reads the whole back with readWav, so writer and reader are checked against each other
// as well as against fixed offsets.
TEST(SignalConversionTest, AWavExportIsTheRecordsHeaderAndBytesWithALoopOfOnePass) {
  const std::string wav = exportSignal(drawnSine(), SignalFormat::Wav, {.passes = 3});
  const PassBytes pass = playedPass(drawnSine());
  // Bytes 8 to 39 run from the WAVE mark to the data chunk's name. The two sizes, at 4 and at 40,
  // lie outside that range because they depend on how much data follows.
  const std::array<std::uint8_t, kWavHeaderSize> header = wavHeader(kDefaultPortRate, 0);
  // The header the record begins with, but for the sizes.
  EXPECT_EQ(wav.compare(8, 32, reinterpret_cast<const char*>(header.data()) + 8, 32), 0);
  const std::size_t data = 3 * kPassLength;  // 897: odd, so a pad byte follows
  std::string passes;
  for (int i = 0; i < 3; ++i)
    passes.append(pass.begin(), pass.end());
  EXPECT_EQ(wav.substr(kWavHeaderSize, data), passes);
  // RIFF chunks start on even offsets, so the odd 897 bytes need one zero after them that the data
  // size does not count.
  EXPECT_EQ(wav[kWavHeaderSize + data], '\0');
  EXPECT_EQ(wav.substr(kWavHeaderSize + data + 1, 4), "smpl");
  // The 68 bytes are the chunk's 8-byte head, its 36 fixed bytes and 24 for a single loop.
  EXPECT_EQ(wav.size(), kWavHeaderSize + data + 1 + 68);
  const WavSamples read = readWav(bytesOf(wav));
  ASSERT_TRUE(read.loop);
  EXPECT_EQ(read.loop->first, 0u);
  // A loop's end is the last sample played, not the one after it: 0 to 298 is one pass of 299,
  // although the file holds three.
  EXPECT_EQ(read.loop->second, 298u);
  // 897 and not 898: the pad byte must not be read as a sample.
  EXPECT_EQ(read.values.size(), data);
  EXPECT_EQ(read.rate, kDefaultPortRate);
}

// A WAV of one channel or two, its samples as the format stores them.
std::string wavOf(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits,
                  const std::string& samples) {
  // Starts from the program's own header and overwrites the fields that vary: format tag at 20,
  // channels at 22, bytes per frame at 32, bits at 34. The remaining fields stay as wavHeader
  // wrote them.
  std::array<std::uint8_t, kWavHeaderSize> header = wavHeader(48000, 0);
  putLittle16(header.data() + 20, tag);
  putLittle16(header.data() + 22, channels);
  // The bytes of one sample across its channels: 2 channels of 16 bits make 4.
  putLittle16(header.data() + 32, static_cast<std::uint16_t>(channels * bits / 8));
  putLittle16(header.data() + 34, bits);
  putLittle32(header.data() + kWavDataSizeOffset, static_cast<std::uint32_t>(samples.size()));
  // No pad byte is added, so the 299 bytes of the eight-bit case end the file on an odd size.
  return std::string(header.begin(), header.end()) + samples;
}

// Copies the values in the machine's own byte order, which matches a WAV's on a little-endian
// host. T has to be a plain number type, since its bytes are copied as they are.
template <typename T>
std::string samplesOf(const std::vector<T>& values) {
  std::string bytes(values.size() * sizeof(T), '\0');
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// count lines of the rule's text.
std::string rows(int count, const std::function<std::string(int)>& row) {
  std::string text;
  // A row that ends in "\r" gives a CR LF line, as the arb case needs.
  for (int i = 0; i < count; ++i)
    text += row(i) + "\n";
  return text;
}

// One file from another tool and the bytes it must play: the beginning is compared byte by byte,
// the rest through its extremes.
struct Import {
  const char* name;
  SignalFormat format;
  std::string file;
  Levels levels;
  std::vector<int> firstBytes;  // of the signal's first samples
  // Taken over the whole pass, so they also catch a wrong scale past the first samples.
  int lowest, highest;
};

// The sixteen-bit and float results fit a full scale of -1 to 1 spread over 0 to 255: 0.5 gives
// 127.5 + 63.75 = 191.25, so 191, and -0.5 gives 63.75, so 64. CSV numbers depend on their range:
// 0, 1 and 2 are kept, while -1 and 1 become 0 and 255. For Levels::Drawable the top is 199.
std::vector<Import> imports() {
  std::vector<std::int16_t> pcm16(299);
  std::vector<float> floats(299);
  std::vector<std::int16_t> quiet(299, 0);  // whole numbers 0 to 255, and yet 16-bit levels
  // 255 of 32768 moves the middle by less than one level (127.5 + 0.99 = 128.49), so even this
  // sample plays 128.
  quiet[0] = 255;
  std::vector<std::int16_t> stereo;
  for (int i = 0; i < 299; ++i) {
    pcm16[i] = static_cast<std::int16_t>(i < 150 ? 32767 : -32768);
    floats[i] = i < 150 ? 0.5f : -0.5f;
    // The channels alternate, and the second stays at the lowest level, so mixing it in would pull
    // the result down. The first channel's peak, 29800 of 32768, gives 243.45, so 243.
    stereo.push_back(static_cast<std::int16_t>(i * 100));  // the first channel
    stereo.push_back(-32768);
  }
  return {
      {"sixteen bit wav full scale",
       SignalFormat::Wav,
       wavOf(1, 1, 16, samplesOf(pcm16)),
       Levels::Bytes,
       {255, 255},
       0,
       255},
      {"quiet sixteen bit wav",
       SignalFormat::Wav,
       wavOf(1, 1, 16, samplesOf(quiet)),
       Levels::Bytes,
       {128, 128},
       128,
       128},
      {"float wav at half scale",
       SignalFormat::Wav,
       wavOf(3, 1, 32, samplesOf(floats)),
       Levels::Bytes,
       {191, 191},
       64,
       191},
      {"first channel of two",
       SignalFormat::Wav,
       wavOf(1, 2, 16, samplesOf(stereo)),
       Levels::Bytes,
       {128, 128, 128},
       128,
       243},
      {"eight bit wav kept",
       SignalFormat::Wav,
       wavOf(1, 1, 8, repeated("\x07\xF0", 150).substr(0, 299)),
       Levels::Bytes,
       {7, 240, 7},
       7,
       240},
      {"csv of time and value",
       SignalFormat::Csv,
       "time,volts\n" + rows(598,
                             [](int i) {
                               // Each sample covers two rows, -2.5 and 2.5, whose mean is the
                               // middle of the range: 127.5, rounded to 128. A reader that took
                               // the time column would give a ramp instead.
                               return std::to_string(i * 0.001) + "," +
                                      (i % 2 == 0 ? "-2.5" : "2.5");
                             }),
       Levels::Bytes,
       {128, 128},
       128,
       128},
      {"csv scaled to its range",
       SignalFormat::Csv,
       rows(598, [](int i) { return i < 299 ? "-1" : "1"; }),
       Levels::Bytes,
       {0, 0},
       0,
       255},
      {"drawable rows",
       SignalFormat::Csv,
       rows(598, [](int i) { return i < 299 ? "0" : "255"; }),
       Levels::Drawable,
       {0, 0},
       0,
       199},
      {"drawable keeps rows",
       SignalFormat::Csv,
       rows(598, [](int i) { return i < 299 ? "10" : "199"; }),
       Levels::Drawable,
       {10, 10},
       10,
       199},
      {"csv with trailing separators",
       SignalFormat::Csv,
       rows(299, [](int i) { return std::to_string(i % 3) + ",;"; }),
       Levels::Bytes,
       {0, 1, 2},
       0,
       2},
      {"raw bytes",
       SignalFormat::Raw,
       repeated("\x01\x02\x03", 100).substr(0, 299),
       Levels::Bytes,
       {1, 2, 3},
       1,
       3},
      {"arb with its data points",
       SignalFormat::Arb,
       "Sample Rate = 8000\r\nData Points = 299\r\n" +
           rows(300, [](int i) { return i == 299     ? "77\r"
                                        : i % 2 == 0 ? "9\r"
                                                     : "250\r"; }),
       Levels::Bytes,
       {9, 250, 9},
       9,
       250},
  };
}

TEST(SignalConversionTest, OtherToolsFilesBecomeASignal) {
  for (const Import& c : imports()) {
    SCOPED_TRACE(c.name);
    const PassBytes pass = playedPass(importSignal(bytesOf(c.file), c.format, c.levels));
    for (std::size_t i = 0; i < c.firstBytes.size(); ++i)
      EXPECT_EQ(pass[i], c.firstBytes[i]) << i;
    EXPECT_EQ(*std::min_element(pass.begin(), pass.end()), c.lowest);
    EXPECT_EQ(*std::max_element(pass.begin(), pass.end()), c.highest);
  }
}

// Two rows a sample: each sample is the mean of its stretch's rows.
TEST(SignalConversionTest, ALongerPeriodGivesEachSampleTheMeanOfItsStretch) {
  // 598 rows are two for each of the 299 samples. Both rows of a pair are equal, so the mean is
  // exact, and a stretch shifted by one row would mix two values.
  std::string ramp;
  for (int i = 0; i < 598; ++i)
    ramp += std::to_string(i / 2 % 256) + "\n";  // 0 0 1 1 2 2 ...: sample i's two rows
  const PassBytes pass = playedPass(importSignal(bytesOf(ramp), SignalFormat::Csv, Levels::Bytes));
  for (std::size_t i = 0; i < kPassLength; ++i)
    EXPECT_EQ(pass[i], i % 256) << i;
}

// A file that must be refused, with the complete message expected, not just a part of it.
struct Refused {
  const char* name;
  SignalFormat format;
  std::string file;
  std::string cause;
};

// Lines are counted from 1 in these causes. The WAV without data is cut at byte 36, where the data
// chunk's head would begin.
TEST(SignalConversionTest, FilesThatHoldNoSignalAreRefusedWithTheirCause) {
  const Refused cases[] = {
      {"empty csv", SignalFormat::Csv, "", "it holds no samples"},
      {"csv with a word", SignalFormat::Csv, "1\n2\nthree\n", "line 3: 'three' is not a number"},
      {"csv with a nan", SignalFormat::Csv, "1\nnan\n", "line 2: 'nan' is not a number"},
      {"keldrav csv cut short", SignalFormat::Csv,
       "bytes 0 to 255; rate 1 Hz; period 5 points\n1\n",
       "its header names a period of 5 points, and it holds 1"},
      {"not a wav", SignalFormat::Wav, "RIFX", "not a WAV file (no RIFF WAVE header)"},
      {"24-bit wav", SignalFormat::Wav, wavOf(1, 1, 24, "abcdef"),
       "its WAV samples are 24-bit of format 1; 8- or 16-bit PCM or 32- or 64-bit floating "
       "point are read"},
      {"wav without data", SignalFormat::Wav, wavOf(1, 1, 8, "").substr(0, 36),
       "its WAV file has no data chunk"},
      {"empty raw", SignalFormat::Raw, "", "it holds no samples"},
      {"arb short of its points", SignalFormat::Arb, "Data Points = 4\n1\n2\n",
       "it names 4 data points and holds 2"},
      {"arb with a stray line", SignalFormat::Arb, "1\nwave\n",
       "line 2: 'wave' is neither a value nor a setting"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)importSignal(bytesOf(c.file), c.format, Levels::Bytes);
      // Reached when nothing was thrown; an exception of another type leaves the loop and fails
      // the test too.
      ADD_FAILURE() << "accepted";
    } catch (const SignalFormatError& error) {
      EXPECT_EQ(error.what(), c.cause);
    }
  }
}

// The program's reader itself: the same numbers and the same run-time errors.
TEST(SignalConversionTest, ASignalFileIsReadAsTheProgramLoadsIt) {
  // A space, a comma or a line end closes a number, so "3 4" is two items; the empty item and the
  // x both read as 0. Enough nines follow to fill the buffer up to index 319 before the Ctrl-Z.
  const std::string loaded = " 1 , 2\r\n3 4,,x" + repeated(" 9 ,", 294) + "\x1A 5 ,";
  const SampleBuffer signal = importSignal(bytesOf(loaded), SignalFormat::Text, Levels::Bytes);
  EXPECT_EQ(signal[21], 1);
  EXPECT_EQ(signal[22], 2);
  EXPECT_EQ(signal[23], 3);
  EXPECT_EQ(signal[24], 4);
  EXPECT_EQ(signal[25], 0);
  EXPECT_EQ(signal[26], 0);
  EXPECT_EQ(signal[319], 9);
  // A pass needs 299 items, so 298 run out, and an item behind a Ctrl-Z does not count because
  // that byte ends the file. 1E39 is beyond single precision's limit of about 3.4E38, and the %
  // mark asks for an integer, which 1.5 is not.
  const struct {
    const char* name;
    std::string file;
    ErrorNumber error;
  } refused[] = {
      {"298 items", repeated(" 1 ,", 298), ErrorNumber::InputPastEndOfFile},
      {"a Ctrl-Z before the last item", repeated(" 1 ,", 298) + "\x1A 1 ,",
       ErrorNumber::InputPastEndOfFile},
      {"too large", " 1E39 ," + repeated(" 1 ,", 298), ErrorNumber::Overflow},
      {"a mark that does not fit", " 1.5% ," + repeated(" 1 ,", 298), ErrorNumber::TypeMismatch},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    try {
      (void)importSignal(bytesOf(c.file), SignalFormat::Text, Levels::Bytes);
      ADD_FAILURE() << "accepted";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number, c.error);
    }
  }
}

TEST(SignalConversionTest, ASampleThatPlaysNoByteIsAnOverflow) {
  SampleBuffer signal = drawnSine();
  // Not all values outside 0 to 255 are refused: 40000 is, while the -1 further down wraps to 255.
  signal[40] = 40000;
  try {
    (void)playedPass(signal);
    ADD_FAILURE() << "played";
  } catch (const SignalFormatError& error) {
    // The message counts by buffer index, so it says 40 although this is byte 19 of the pass.
    EXPECT_STREQ(error.what(), "Overflow: sample 40 plays no byte");
  }
  // A save keeps any sample; the played bytes wrap as the player's do.
  EXPECT_NO_THROW((void)exportSignal(signal, SignalFormat::Text, {}));
  signal[40] = -1;
  EXPECT_EQ(playedPass(signal)[40 - 21], 255);
}

TEST(SignalConversionTest, TheExtensionNamesTheFormat) {
  // The extension counts in either case and only in the last part of the path, so the dot in
  // "dir.wav/PRUEBA" names no format.
  const struct {
    const char* path;
    std::optional<SignalFormat> format;
  } cases[] = {
      {"a/SINE.TXT", SignalFormat::Text},
      {"x.csv", SignalFormat::Csv},
      {"x.Wav", SignalFormat::Wav},
      {"x.raw", SignalFormat::Raw},
      {"x.u8", SignalFormat::Raw},
      {"x.arb", SignalFormat::Arb},
      {"PRUEBA", std::nullopt},
      {"dir.wav/PRUEBA", std::nullopt},
      {"x.png", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(formatOfName(c.path), c.format);
  }
  // An input without a known extension falls back to a signal file, where formatOfName gives no
  // format.
  EXPECT_EQ(formatOfInput("PRUEBA"), SignalFormat::Text);
}

}  // namespace
}  // namespace keldrav
