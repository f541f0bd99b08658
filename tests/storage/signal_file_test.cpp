// SPDX-License-Identifier: GPL-2.0-or-later
// The signal file: the writer's bytes, the reader's item rules, the count of 299 items and a
// round trip, on plain bytes.
#include "storage/signal_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_machine.h"
#include "program_ending.h"
#include "text_helpers.h"

namespace keldrav {
namespace {

using namespace std::string_literals;

class StringSink final : public ByteSink {
 public:
  void writeByte(std::uint8_t byte) override { bytes.push_back(static_cast<char>(byte)); }
  std::string bytes;
};

class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string text) : bytes_(std::move(text)) {}
  std::optional<std::uint8_t> readByte() override {
    if (position_ == bytes_.size())
      return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[position_++]);
  }
  void giveBack() override { --position_; }
  std::size_t consumed() const { return position_; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

std::string written(const SampleBuffer& buffer) {
  StringSink sink;
  writeSignalFile(sink, buffer);
  return sink.bytes;
}

SampleBuffer filled(float value) {
  SampleBuffer buffer;
  for (int index = 0; index < SampleBuffer::kSize; ++index)
    buffer[index] = value;
  return buffer;
}

TEST(SignalFileWriterTest, WritesOneRecordPerSampleOnOneUnterminatedLine) {
  EXPECT_EQ(written(SampleBuffer{}), repeated(" 0 ,", 299));
  EXPECT_EQ(written(SampleBuffer{}).size(), 1196u);
  EXPECT_EQ(written(filled(100)), repeated(" 100 ,", 299));
  EXPECT_EQ(written(filled(100)).size(), 1794u);

  SampleBuffer buffer = filled(-7);
  buffer[20] = 1;  // outside the saved stretch
  buffer[21] = 100;
  buffer[22] = 101;
  buffer[23] = 99;
  buffer[24] = -3;
  buffer[320] = 1;
  const std::string bytes = written(buffer);
  EXPECT_EQ(bytes.substr(0, 21), " 100 , 101 , 99 ,-3 ,");
  EXPECT_EQ(bytes.substr(21), repeated("-7 ,", 295));
}

TEST(SignalFileReaderTest, CutsItemsByTheirRules) {
  struct ItemCase {
    std::string text;            // the start of the file; 299 items "7," follow it
    std::vector<float> samples;  // what samples 21 on hold, the next one being 7
  };
  const ItemCase cases[] = {
      {" 100 , 101 , 99 ,-3 ,", {100, 101, 99, -3}},
      {"1,2,", {1, 2}},
      {"1 2 ", {1, 2}},                // a blank separates like a comma
      {"1    ,2,", {1, 2}},            // blanks, then the comma closes the item
      {"1 \r\n2 \r\n", {1, 2}},        // blanks, then the line break closes it
      {"1 \r3,", {1, 3}},              // a carriage return without its line feed
      {"100\r\n200\r\n", {100, 200}},  // one number per line
      {"100\r200\r", {100, 200}},
      {"1\r\n\r\n2,", {1, 0, 2}},  // an empty line is an empty item
      {"100\n200\n,", {100200}},   // line feeds alone join the lines
      {"1\n\r2,", {12}},           // a carriage return after a line feed is dropped
      {"1\n\r\r2,", {1, 2}},       // but not a second one
      {"1,\r\n2,", {1, 0, 2}},     // the empty item between comma and line break
      {"\r5,", {0, 5}},
      {",,", {0, 0}},  // two commas in a row
      {"   ,5,", {0, 5}},
      {"abc,5,", {0, 5}},           // letters only
      {"12abc,5,", {12, 5}},        // text after a number
      {"1\0002\000,3,"s, {12, 3}},  // zero bytes are dropped
      {"1\t2,", {12}},              // a tab goes into the item
      {"\"5\",6,", {0, 6}},         // so does a quote
      {" -3 ,1.5E3,", {-3, 1500}},
  };
  for (const ItemCase& test : cases) {
    FakeMachine fake;
    SampleBuffer buffer;
    StringSource source(test.text + repeated("7,", 299));
    readSignalFile(source, buffer);
    for (std::size_t index = 0; index < test.samples.size(); ++index) {
      EXPECT_EQ(buffer[21 + static_cast<int>(index)], test.samples[index])
          << testing::PrintToString(test.text) << " item " << index;
    }
    EXPECT_EQ(buffer[21 + static_cast<int>(test.samples.size())], 7)
        << testing::PrintToString(test.text);
  }
}

TEST(SignalFileReaderTest, StoresTheItemsThereAreThenEndsWithInputPastEndOfFile) {
  const std::string texts[] = {repeated("5,", 298), repeated("5,", 298) + "   ",
                               repeated(" 5 ,", 298) + " "};
  for (const std::string& text : texts) {
    FakeMachine fake;
    SampleBuffer buffer = filled(42);
    StringSource source(text);
    EXPECT_EQ(errorRaisedBy([&] { readSignalFile(source, buffer); }),
              (RunTimeError{ErrorNumber::InputPastEndOfFile, Step::LoadRead}));
    EXPECT_EQ(buffer[21], 5);
    EXPECT_EQ(buffer[318], 5);
    EXPECT_EQ(buffer[319], 42);
  }
}

TEST(SignalFileReaderTest, ReadsNothingBeyondThe299thItem) {
  FakeMachine fake;
  SampleBuffer buffer;
  std::string text;
  for (int item = 1; item <= 299; ++item)
    text += std::to_string(item) + ",";
  const std::size_t length = text.size();
  StringSource source(text + "1E999,1.5%,");  // either would end the program if read
  readSignalFile(source, buffer);
  EXPECT_EQ(source.consumed(), length);
  EXPECT_EQ(buffer[21], 1);
  EXPECT_EQ(buffer[319], 299);
  EXPECT_EQ(buffer[320], 0);
}

TEST(SignalFileReaderTest, AnItemThatDoesNotFitEndsTheProgramAfterTheSamplesBeforeIt) {
  struct Case {
    std::string text;
    ErrorNumber error;
  };
  const Case cases[] = {{"1,2,1E39,", ErrorNumber::Overflow},
                        {"1,2,1E400,", ErrorNumber::Overflow},
                        {"1,2,1.5%,", ErrorNumber::TypeMismatch}};
  for (const Case& test : cases) {
    FakeMachine fake;
    SampleBuffer buffer = filled(42);
    StringSource source(test.text + repeated("7,", 299));
    EXPECT_EQ(errorRaisedBy([&] { readSignalFile(source, buffer); }),
              (RunTimeError{test.error, Step::LoadNumber}))
        << test.text;
    EXPECT_EQ(buffer[22], 2);
    EXPECT_EQ(buffer[23], 42);
  }
}

// A hundred million digits, made as they are read: the reader holds none of them.
class LongItemSource final : public ByteSource {
 public:
  std::optional<std::uint8_t> readByte() override {
    ++position_;
    if (position_ <= kZeros)
      return '0';
    const std::size_t tail = position_ - kZeros - 1;
    if (tail < kRest.size())
      return static_cast<std::uint8_t>(kRest[tail]);
    return std::nullopt;
  }
  void giveBack() override { --position_; }

 private:
  static constexpr std::size_t kZeros = 100'000'000;
  static constexpr std::string_view kRest = "42,-9,";
  std::size_t position_ = 0;
};

TEST(SignalFileReaderTest, ReadsAnItemOfAHundredMillionDigits) {
  FakeMachine fake;
  SampleBuffer buffer;
  LongItemSource source;
  NumberParser first;
  readNumberItem(source, first);
  EXPECT_EQ(first.finish(), 42);
  NumberParser second;
  readNumberItem(source, second);
  EXPECT_EQ(second.finish(), -9);
}

TEST(SignalFileTest, WholeNumbersOfUpToSevenDigitsReadBackExactly) {
  FakeMachine fake;
  SampleBuffer saved;
  for (int index = 21; index <= 319; ++index) {
    const auto magnitude = static_cast<int>(index * 9'795'803LL % 10'000'000);
    saved[index] = static_cast<float>(index % 3 == 0 ? -magnitude : magnitude);
  }
  saved[21] = 9'999'999;
  saved[22] = -9'999'999;
  saved[23] = 0;
  StringSource source(written(saved));
  SampleBuffer loaded;
  readSignalFile(source, loaded);
  for (int index = 21; index <= 319; ++index)
    EXPECT_EQ(loaded[index], saved[index]) << index;

  SampleBuffer rounded;
  rounded[21] = 12345678;
  StringSource roundedSource(written(rounded));
  readSignalFile(roundedSource, loaded);
  EXPECT_EQ(loaded[21], 12345680);
}

}  // namespace
}  // namespace keldrav
