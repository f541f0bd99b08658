// SPDX-License-Identifier: GPL-2.0-or-later
// The exports and imports of a signal.
#include "host/signal_formats/signal_conversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/fatal_report.h"
#include "host/signal_formats/format_error.h"
#include "host/signal_formats/signal_text_source.h"
#include "host/signal_formats/wav_format.h"
#include "playback/port_player.h"
#include "storage/signal_file.h"

namespace keldrav {

namespace {

// The tops of the two scales that an import can fill: the bytes, and the drawable rows.
constexpr double kHighestByte = 255;
constexpr double kHighestRow = 199;
// The two openings of a CSV header. csvFile writes them and keldravCsvHeader looks for them at the
// start of a line, so changing one stops files already written with it from being recognised.
constexpr std::string_view kBytesHeader = "bytes 0 to 255";
constexpr std::string_view kNormalizedHeader = "levels -1 to 1";

// Only the ASCII letters change, whatever the locale; other bytes pass through as they are.
std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

// Gathers in memory the bytes that writeSignalFile sends to its sink.
class StringSink final : public ByteSink {
 public:
  void writeByte(std::uint8_t byte) override { text.push_back(static_cast<char>(byte)); }
  std::string text;
};

// A rate as text: whole when it is, else to the thousandth.
std::string rateText(double rate) {
  char text[32];
  if (rate == std::floor(rate)) {
    std::snprintf(text, sizeof text, "%.0f", rate);
    return text;
  }
  std::snprintf(text, sizeof text, "%.3f", rate);
  std::string trimmed = text;
  while (trimmed.back() == '0')
    trimmed.pop_back();
  return trimmed;
}

// The header names the length of one period even when several passes follow, which lets csvPeriod
// cut the file back to one. Two passes of 299 points make 598 value lines under "period 299
// points".
std::string csvFile(std::span<const std::uint8_t> period, unsigned passes, double rate,
                    bool normalized) {
  std::string file(normalized ? kNormalizedHeader : kBytesHeader);
  // keldravCsvHeader searches for "; rate ", "; period " and " points" exactly as they are spelled
  // here.
  file += "; rate " + rateText(rate) + " Hz; period " + std::to_string(period.size()) + " points\n";
  std::string lines;
  for (const std::uint8_t byte : period) {
    if (normalized) {
      char value[16];
      // Byte 0 becomes -1.000000, 127 becomes -0.003922 and 255 becomes 1.000000. Six decimals are
      // enough for an import to round back to the same byte.
      std::snprintf(value, sizeof value, "%.6f\n", (byte - 127.5) / 127.5);
      lines += value;
    } else {
      lines += std::to_string(byte) + "\n";
    }
  }
  // The lines of one period are built once and repeated, with room for all the passes taken
  // beforehand.
  file.reserve(file.size() + lines.size() * passes);
  for (unsigned pass = 0; pass < passes; ++pass)
    file += lines;
  return file;
}

std::string arbFile(std::span<const std::uint8_t> samples, double rate) {
  std::string file = "Sample Rate = " + rateText(rate) + "\n";
  file += "Data Points = " + std::to_string(samples.size()) + "\n";
  for (const std::uint8_t byte : samples)
    file += std::to_string(byte) + "\n";
  return file;
}

// The carriage return is dropped from the end, so lines that end in CR LF read like those that end
// in LF. The result is a view into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// The lines of a text, without their line ends.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // For a last line without a line end, end is npos and substr takes all that is left. A text
    // that does end in a line end gives no empty line after it.
    lines.push_back(trimmed(text.substr(0, end)));
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A whole field as a finite number, in the C library's form (the command never changes the
// locale, so the point is the decimal separator).
std::optional<double> numberOf(std::string_view text) {
  text = trimmed(text);
  if (text.empty())
    return std::nullopt;
  // strtod needs a terminated string, which a view into the middle of a file is not, hence the
  // copy.
  const std::string field(text);
  char* end = nullptr;
  const double value = std::strtod(field.c_str(), &end);
  // The number must fill the whole field, so "12 V" is refused. The second test turns away "nan",
  // "inf" and values too large for a double, such as 1e999, which strtod returns as infinity.
  if (end != field.c_str() + field.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Makes a piece of the file fit for a one-line message: at most its first 40 bytes, with control
// bytes and those from 0x7F up shown as escapes, a tab as \x09.
std::string quoted(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, 40)) {
    // Where char is signed, bytes from 0x80 up would be negative and print as more than two
    // hexadecimal digits; the cast keeps them at 128 to 255, and the escape within its five
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown.push_back(c);
    }
  }
  return "'" + shown + "'";
}

// keldrav's own CSV header: its levels and its period.
struct CsvHeader {
  bool normalized = false;
  std::size_t period = 0;
};

// Nothing is returned for a line that departs from csvFile's form, and csvPeriod then takes it for
// another tool's heading and keeps every value.
std::optional<CsvHeader> keldravCsvHeader(std::string_view line) {
  CsvHeader header;
  if (line.starts_with(kNormalizedHeader)) {
    header.normalized = true;
    line.remove_prefix(kNormalizedHeader.size());
  } else if (line.starts_with(kBytesHeader)) {
    line.remove_prefix(kBytesHeader.size());
  } else {
    return std::nullopt;
  }
  const std::size_t at = line.find("; period ");
  if (!line.starts_with("; rate ") || at == std::string_view::npos || !line.ends_with(" points"))
    return std::nullopt;
  // 9 is the length of "; period " and 7 that of " points". After the opening is removed, "; rate
  // 8000 Hz; period 299 points" has 33 characters with the period at 14, which leaves 33 - 14 - 9
  // - 7 = 3 characters: "299".
  const std::string_view count = line.substr(at + 9, line.size() - at - 9 - 7);
  const auto [end, error] =
      std::from_chars(count.data(), count.data() + count.size(), header.period);
  // The digits must fill the whole count, and a period of 0 is refused because it would cut away
  // every value.
  if (error != std::errc() || end != count.data() + count.size() || header.period == 0)
    return std::nullopt;
  return header;
}

std::string_view textOf(std::span<const std::uint8_t> file) {
  return {reinterpret_cast<const char*>(file.data()), file.size()};
}

ImportedPeriod csvPeriod(std::string_view text) {
  ImportedPeriod period;
  std::optional<CsvHeader> header;
  bool first = true;
  std::size_t lineNumber = 0;
  for (const std::string_view line : linesOf(text)) {
    // Blank and comment lines are counted too, so the number in a message is the line's place in
    // the file.
    ++lineNumber;
    if (line.empty() || line.front() == '#')
      continue;
    // Only the first line that is neither blank nor a comment may be a heading; when that line is
    // a number, later text is an error.
    const bool isFirst = first;
    first = false;
    // Two columns or more: time, then the value. Empty fields at the end (a spreadsheet's
    // trailing separators) are no column.
    std::vector<std::string_view> fields;
    // Splits at commas, semicolons and tabs alike. With separator at npos, substr gives the rest
    // as the last field, so there is always at least one.
    for (std::string_view rest = line;;) {
      const std::size_t separator = rest.find_first_of(",;\t");
      fields.push_back(trimmed(rest.substr(0, separator)));
      if (separator == std::string_view::npos)
        break;
      rest.remove_prefix(separator + 1);
    }
    // "12;;" is thus one column holding 12, not a time of 12 with an empty value. The first field
    // stays even when it is empty.
    while (fields.size() > 1 && fields.back().empty())
      fields.pop_back();
    const std::string_view field = fields.size() > 1 ? fields[1] : fields[0];
    const std::optional<double> value = numberOf(field);
    if (value) {
      period.values.push_back(*value);
      continue;
    }
    if (isFirst) {  // a header line
      // The whole line is passed, not the field, because keldrav's header holds semicolons and was
      // split above.
      header = keldravCsvHeader(line);
      continue;
    }
    throw SignalFormatError("line " + std::to_string(lineNumber) + ": " + quoted(field) +
                            " is not a number");
  }
  if (header) {
    if (period.values.size() < header->period)
      throw SignalFormatError("its header names a period of " + std::to_string(header->period) +
                              " points, and it holds " + std::to_string(period.values.size()));
    // Drops the passes after the first. The check above ensures that resize can only shorten, as
    // lengthening would add zeros to the signal.
    period.values.resize(header->period);
    // The full scale comes from the header, not from the values, so a signal that spans only -0.5
    // to 0.5 keeps its level instead of being stretched.
    if (header->normalized)
      period.fullScale = std::pair(-1.0, 1.0);
  }
  return period;
}

ImportedPeriod wavPeriod(std::span<const std::uint8_t> file) {
  WavSamples wav = readWav(file);
  ImportedPeriod period;
  if (wav.loop) {
    const auto [start, end] = *wav.loop;
    // The loop's end is itself part of the loop, so it must be below the sample count. The
    // iterator arithmetic below relies on both tests.
    if (start > end || end >= wav.values.size())
      throw SignalFormatError("its loop, samples " + std::to_string(start) + " to " +
                              std::to_string(end) + ", lies outside its " +
                              std::to_string(wav.values.size()) + " samples");
    // The tail goes first: removing the head first would shift the samples and make end point at
    // the wrong one. A loop from 100 to 398 leaves 399 values, then 299.
    wav.values.erase(wav.values.begin() + static_cast<std::ptrdiff_t>(end) + 1, wav.values.end());
    wav.values.erase(wav.values.begin(), wav.values.begin() + static_cast<std::ptrdiff_t>(start));
  }
  if (wav.floating) {
    // A NaN would pass through the averaging and the clamping into the signal, so it is refused
    // before any scaling; an infinity is refused with it.
    for (const double value : wav.values) {
      if (!std::isfinite(value))
        throw SignalFormatError("its WAV samples hold a value that is not a number");
    }
    period.fullScale = std::pair(-1.0, 1.0);
  } else if (wav.bits == 16) {
    // Any other integer depth gets no full scale, so whole values from 0 to 255 are later taken as
    // bytes.
    period.fullScale = std::pair(-32768.0, 32767.0);
  }
  period.values = std::move(wav.values);
  return period;
}

ImportedPeriod arbPeriod(std::string_view text) {
  ImportedPeriod period;
  std::optional<std::size_t> points;
  std::size_t lineNumber = 0;
  // The count may stand before or after the values, since it is compared with them after the last
  // line. Other settings with an equals sign, such as the sample rate, are passed over.
  for (const std::string_view line : linesOf(text)) {
    ++lineNumber;
    if (line.empty() || line.front() == '#')
      continue;
    if (const std::optional<double> value = numberOf(line)) {
      period.values.push_back(*value);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      throw SignalFormatError("line " + std::to_string(lineNumber) + ": " + quoted(line) +
                              " is neither a value nor a setting");
    if (lowerCase(trimmed(line.substr(0, equals))) == "data points") {
      const std::optional<double> count = numberOf(line.substr(equals + 1));
      // The count is read as a double, so 0, negative numbers and fractions such as 2.5 are turned
      // away before the conversion to an integer.
      if (!count || *count < 1 || *count != std::floor(*count))
        throw SignalFormatError("line " + std::to_string(lineNumber) + ": " + quoted(line) +
                                " names no count of points");
      points = static_cast<std::size_t>(*count);
    }
  }
  if (points) {
    if (period.values.size() < *points)
      throw SignalFormatError("it names " + std::to_string(*points) + " data points and holds " +
                              std::to_string(period.values.size()));
    // Values beyond the named count are dropped; fewer were refused above, so no zeros are added.
    period.values.resize(*points);
  }
  return period;
}

// A NaN fails the comparisons and so counts as not whole.
bool allWhole(const std::vector<double>& values, double highest) {
  return std::all_of(values.begin(), values.end(), [highest](double value) {
    return value >= 0 && value <= highest && value == std::floor(value);
  });
}

// The sample whose stretch of a period of `length` points holds point j: floor(j * 299 /
// length), in 64 bits so that no count of points overflows.
std::size_t stretchOf(std::size_t j, std::size_t length) {
  // For j below length the result is at most 298, so it can index a pass directly; length must not
  // be 0. With 598 points, 0 and 1 fall to sample 0, and 597 to floor(298.5) = 298.
  return static_cast<std::size_t>(std::uint64_t{j} * kPassLength / length);
}

// A period of fewer than 299 values, at the middle of sample `index`'s stretch of it: linearly
// between the values, each standing at the middle of its own stretch, the period wrapping round.
double valueBetween(const std::vector<double>& values, std::size_t index) {
  const std::size_t length = values.size();
  // The halves move between the edge of a stretch and its middle. With 2 values, sample 0 lies at
  // 0.5 * 2 / 299 - 0.5 = -0.497, so below is -1 and fraction 0.503: it takes 0.497 of the last
  // value and 0.503 of the first.
  const double position = (static_cast<double>(index) + 0.5) * static_cast<double>(length) /
                              static_cast<double>(kPassLength) -
                          0.5;
  const double below = std::floor(position);
  const double fraction = position - below;
  const auto wrap = [length](double at) {
    const auto whole = static_cast<long long>(at);
    const auto size = static_cast<long long>(length);
    // The remainder of a negative number is negative or 0 in C++: -1 % 2 is -1, and adding the
    // size brings it to 1, the last value. With a single value both neighbours wrap to index 0, so
    // every sample equals it.
    return static_cast<std::size_t>(((whole % size) + size) % size);
  };
  return values[wrap(below)] * (1 - fraction) + values[wrap(below + 1)] * fraction;
}

// The period as 299 samples. Of 299 values or more, each sample is the mean of the values whose
// moments fall in its stretch (value j at j / length of the period, as periodOfPoints places
// them), so that a period that holds each byte for a stretch comes back to exactly its bytes;
// of fewer, each sample is interpolated.
std::array<double, kPassLength> resampled(const std::vector<double>& values) {
  // The values must not be empty, since wrapping divides by their count; signalOfPeriod refuses
  // that case first.
  std::array<double, kPassLength> samples{};
  if (values.size() < kPassLength) {
    for (std::size_t i = 0; i < kPassLength; ++i)
      samples[i] = valueBetween(values, i);
    return samples;
  }
  std::array<std::size_t, kPassLength> counts{};
  for (std::size_t j = 0; j < values.size(); ++j) {
    const std::size_t i = stretchOf(j, values.size());
    samples[i] += values[j];
    ++counts[i];
  }
  // No count is 0 here: with 299 values or more the stretch starts at 0, moves on by at most one
  // for each value and ends at 298, so every sample has received at least one.
  for (std::size_t i = 0; i < kPassLength; ++i)
    samples[i] /= static_cast<double>(counts[i]);
  return samples;
}

}  // namespace

std::string lowerExtension(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // The directories are cut off first, so the dot in "runs.v2/SINE" names no extension. A name
  // that ends in its dot gives an empty one as well.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : lowerCase(name.substr(dot + 1));
}

std::optional<SignalFormat> formatOfName(std::string_view path) {
  const std::string extension = lowerExtension(path);
  if (extension == "txt")
    return SignalFormat::Text;
  if (extension == "csv")
    return SignalFormat::Csv;
  if (extension == "wav")
    return SignalFormat::Wav;
  if (extension == "raw" || extension == "u8")
    return SignalFormat::Raw;
  if (extension == "arb")
    return SignalFormat::Arb;
  return std::nullopt;
}

SignalFormat formatOfInput(std::string_view path) {
  return formatOfName(path).value_or(SignalFormat::Text);
}

PassBytes playedPass(const SampleBuffer& buffer) {
  PassBytes pass{};
  for (std::size_t i = 0; i < kPassLength; ++i) {
    // The pass starts at kFirstPlayed in the buffer, and a refusal names this buffer index, not
    // the place within the pass.
    const int index = SampleBuffer::kFirstPlayed + static_cast<int>(i);
    const std::optional<std::uint8_t> byte = portByte(buffer[index]);
    if (!byte)
      throw SignalFormatError(std::string(errorText(ErrorNumber::Overflow)) + ": sample " +
                              std::to_string(index) + " plays no byte");
    pass[i] = *byte;
  }
  return pass;
}

// With more than 299 points samples repeat, with fewer some are skipped: of 100 points, point 1 is
// sample floor(2.99) = 2. A longer period read back through resampled gives the same bytes, since
// each mean is over equal values.
std::vector<std::uint8_t> periodOfPoints(const PassBytes& pass, std::size_t points) {
  std::vector<std::uint8_t> period(points);
  for (std::size_t j = 0; j < points; ++j)
    period[j] = pass[stretchOf(j, points)];
  return period;
}

// Points and rate grow together, so a period lasts as long as before: 598 points at 8000 Hz give
// 16000 Hz.
double rateOfPoints(unsigned rate, std::size_t points) {
  return static_cast<double>(rate) * static_cast<double>(points) / kPassLength;
}

std::string exportSignal(const SampleBuffer& buffer, SignalFormat format,
                         const ExportSettings& settings) {
  if (format == SignalFormat::Text) {
    // Settings that a signal file cannot express are refused rather than dropped; the rate is not
    // looked at.
    if (settings.passes != 1 || settings.points != kPassLength || settings.normalized)
      throw SignalFormatError(
          "a signal file holds one pass of 299 samples as they are: "
          "--passes, --points and --normalized are for the other formats");
    StringSink text;
    // The samples are written straight from the buffer, without playedPass, so one that plays no
    // byte can still be saved.
    writeSignalFile(text, buffer);
    // The text is a member of a local object, which a plain return would copy.
    return std::move(text.text);
  }
  if (settings.normalized && format != SignalFormat::Csv)
    throw SignalFormatError("--normalized is for .csv files");
  if (format == SignalFormat::Arb && settings.passes != 1)
    throw SignalFormatError("an .arb file holds one period: --passes is for the other formats");
  // The zero tests come first because the limit is divided by the passes. Dividing, rather than
  // multiplying passes by points, cannot overflow: for 2 passes the limit is 33554432 / 2 =
  // 16777216 points.
  if (settings.points == 0 || settings.passes == 0 ||
      settings.points > kMostExportedSamples / settings.passes)
    throw SignalFormatError("--passes times --points may be at most " +
                            std::to_string(kMostExportedSamples));
  const std::vector<std::uint8_t> period = periodOfPoints(playedPass(buffer), settings.points);
  const double rate = rateOfPoints(settings.rate, settings.points);
  switch (format) {
    case SignalFormat::Csv:
      return csvFile(period, settings.passes, rate, settings.normalized);
    case SignalFormat::Wav:
      // The WAV rate is a whole number, so it is rounded: 300 points at 8000 Hz make about
      // 8026.756 Hz, passed on as 8027. The CSV and arb forms keep the fraction.
      return wavFile(period, settings.passes, static_cast<unsigned>(std::lround(rate)));
    case SignalFormat::Arb:
      return arbFile(period, rate);
    // Raw leaves the switch for the repeated bytes below; Text has already returned above.
    case SignalFormat::Raw:
    case SignalFormat::Text:
      break;
  }
  std::string raw;
  raw.reserve(period.size() * settings.passes);
  for (unsigned pass = 0; pass < settings.passes; ++pass)
    raw.append(period.begin(), period.end());
  return raw;
}

ImportedPeriod importPeriod(std::span<const std::uint8_t> file, SignalFormat format) {
  switch (format) {
    case SignalFormat::Csv:
      return csvPeriod(textOf(file));
    case SignalFormat::Wav:
      return wavPeriod(file);
    case SignalFormat::Arb:
      return arbPeriod(textOf(file));
    case SignalFormat::Raw:
    case SignalFormat::Text:
      break;
  }
  // Each byte is widened to a double and no full scale is given, so signalOfPeriod can keep the
  // bytes as they are.
  return {{file.begin(), file.end()}, std::nullopt};
}

SampleBuffer signalOfPeriod(const ImportedPeriod& period, Levels levels) {
  const std::vector<double>& values = period.values;
  if (values.empty())
    throw SignalFormatError("it holds no samples");
  const double top = levels == Levels::Drawable ? kHighestRow : kHighestByte;
  // A format of its own full scale (16-bit, floating point) holds no bytes, whatever its values.
  const bool bytes = !period.fullScale && allWhole(values, kHighestByte);
  // For Bytes this equals bytes. For Drawable a single value above 199 makes the whole period
  // scale, so its shape is kept rather than its top cut off.
  const bool kept = bytes && allWhole(values, top);
  // Bytes too high for the rows are scaled from the full 0 to 255, not from their own extremes:
  // 230 becomes 230 * 199 / 255 = 179.49, so row 179.
  std::pair<double, double> range(0, kHighestByte);
  if (!bytes) {
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    // Without a full scale the lowest value goes to 0 and the highest to top. A 16-bit 0 is placed
    // by its format's range instead: 32768 / 65535 * 255 = 127.502, so 128.
    range = period.fullScale.value_or(std::pair(*lowest, *highest));
  }
  const auto level = [&](double value) {
    if (kept)
      return value;
    // A flat period without a full scale has no width to divide by, so it is set at mid-scale: 128
    // for bytes, 100 for rows.
    if (range.second == range.first)
      return std::nearbyint(top / 2);
    const double scaled = (value - range.first) / (range.second - range.first) * top;
    // Floating-point values may lie beyond -1 to 1; the clamp holds them at the ends of the scale.
    return std::clamp(std::nearbyint(scaled), 0.0, top);
  };
  // Resampling comes before scaling, so the means are taken in the file's own units and rounded
  // once, while the range above still comes from the values themselves.
  const std::array<double, kPassLength> samples = resampled(values);
  SampleBuffer buffer;
  for (std::size_t i = 0; i < kPassLength; ++i) {
    // Kept values pass through level unrounded, and a mean of them may be a fraction, so the
    // rounding here is needed: 10 and 11 in one stretch give 10.5, which becomes 10, the even
    // neighbour. Samples outside the pass keep what a new buffer holds.
    buffer[SampleBuffer::kFirstPlayed + static_cast<int>(i)] =
        static_cast<float>(std::clamp(std::nearbyint(level(samples[i])), 0.0, top));
  }
  return buffer;
}

SampleBuffer importSignal(std::span<const std::uint8_t> file, SignalFormat format, Levels levels) {
  // A signal file has its own reader and does not go through resampling or scaling, so levels has
  // no effect on it.
  if (format == SignalFormat::Text) {
    SignalTextInMemory text(file);
    return readSignalText(text);
  }
  return signalOfPeriod(importPeriod(file, format), levels);
}

}  // namespace keldrav
