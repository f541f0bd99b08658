// SPDX-License-Identifier: GPL-2.0-or-later
// WAV headers and chunks, written and read.
#include "host/signal_formats/wav_format.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "host/signal_formats/format_error.h"

namespace keldrav {

namespace {

// Builds a looped 8-bit WAV file in memory and reads the first channel of other WAV files into
// doubles. wavFile joins a header, the repeated period and a sampler chunk, and must keep the RIFF
// size in step with what it appends. readWav first walks all the chunks, noting format, data and
// loop in whatever order they come, and only then checks the format and decodes. sampleValue
// relies on those checks, as it does not test for unsupported widths itself.
constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;
constexpr std::uint32_t kSamplerChunkSize = 36 + 24;  // the fixed fields and one loop

// The low byte comes first: 0x44, 0xAC gives 0xAC44, or 44100.
std::uint16_t little16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more shifted as
// an int would reach the sign bit.
std::uint32_t little32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void appendLittle32(std::string& out, std::uint32_t value) {
  std::uint8_t field[4];
  putLittle32(field, value);
  out.append(reinterpret_cast<const char*>(field), 4);
}

struct Format {
  std::uint16_t tag = 0;
  unsigned channels = 0;
  unsigned rate = 0;
  unsigned blockAlign = 0;
  unsigned bits = 0;
};

// The 16 bytes required cover the fields up to the bit depth at offset 14; the byte rate at offset
// 8 is passed over.
Format readFormat(std::span<const std::uint8_t> chunk) {
  if (chunk.size() < 16)
    throw SignalFormatError("its WAV format chunk is cut short");
  Format format{little16(&chunk[0]), little16(&chunk[2]), little32(&chunk[4]), little16(&chunk[12]),
                little16(&chunk[14])};
  // The extensible form names the real format in the first two bytes of its sub-format.
  if (format.tag == kExtensible && chunk.size() >= 26)
    format.tag = little16(&chunk[24]);
  return format;
}

// Needs a format that readWav has accepted and a whole sample at the pointer. Values are not
// scaled to a common range.
double sampleValue(const Format& format, const std::uint8_t* at) {
  if (format.tag == kFloat && format.bits == 32) {
    float value;
    std::uint32_t bits = little32(at);
    std::memcpy(&value, &bits, 4);
    return value;
  }
  // The only other float width accepted is 64 bits, put together from two halves with the low one
  // first.
  if (format.tag == kFloat) {
    const std::uint64_t bits = little32(at) | std::uint64_t{little32(at + 4)} << 32;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
  }
  if (format.bits == 8)
    return at[0];
  // The cast restores the sign: 0xFFFF becomes -1.
  return static_cast<std::int16_t>(little16(at));
}

}  // namespace

std::string wavFile(std::span<const std::uint8_t> period, unsigned passes, unsigned rate) {
  const auto dataSize = static_cast<std::uint32_t>(period.size() * passes);
  // RIFF chunks start at even offsets, so odd data gets a filler byte that counts in the RIFF size
  // but not in the data chunk's own size.
  const std::uint32_t pad = dataSize % 2;
  std::array<std::uint8_t, kWavHeaderSize> header = wavHeader(rate, dataSize);
  // Replaces the header's RIFF size, which must also cover the sampler chunk: one pass of 299
  // bytes adds 299 + 1 + 8 + 60 = 368 to that of an empty file.
  putLittle32(header.data() + kWavRiffSizeOffset,
              kWavRiffSizeOfEmpty + dataSize + pad + 8 + kSamplerChunkSize);
  std::string file(header.begin(), header.end());
  file.reserve(kWavHeaderSize + dataSize + pad + 8 + kSamplerChunkSize);
  for (unsigned pass = 0; pass < passes; ++pass)
    file.append(period.begin(), period.end());
  if (pad != 0)
    file.push_back('\0');
  file += "smpl";
  appendLittle32(file, kSamplerChunkSize);
  appendLittle32(file, 0);                                                    // manufacturer
  appendLittle32(file, 0);                                                    // product
  // At 8000 Hz this is 125000; the rate must not be 0.
  appendLittle32(file, static_cast<std::uint32_t>(std::lround(1e9 / rate)));  // ns a sample
  appendLittle32(file, 60);                                             // the unity note: middle C
  appendLittle32(file, 0);                                              // pitch fraction
  appendLittle32(file, 0);                                              // SMPTE format
  appendLittle32(file, 0);                                              // SMPTE offset
  appendLittle32(file, 1);                                              // one loop
  appendLittle32(file, 0);                                              // no sampler data
  appendLittle32(file, 0);                                              // the loop's cue point
  appendLittle32(file, 0);                                              // forward
  appendLittle32(file, 0);                                              // its first sample
  // The end sample is itself played, so a period of 299 loops from 0 to 298, within the first pass
  // however many follow.
  appendLittle32(file, static_cast<std::uint32_t>(period.size() - 1));  // its last sample
  appendLittle32(file, 0);                                              // fraction
  appendLittle32(file, 0);                                              // played for ever
  return file;
}

WavSamples readWav(std::span<const std::uint8_t> file) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    throw SignalFormatError("not a WAV file (no RIFF WAVE header)");
  std::optional<Format> format;
  std::optional<std::span<const std::uint8_t>> data;
  WavSamples wav;
  // Goes on only while a whole 8-byte chunk header remains, so a shorter tail is ignored. If a
  // chunk is repeated, the later one replaces the earlier.
  for (std::size_t at = 12; at + 8 <= file.size();) {
    const std::string_view id(reinterpret_cast<const char*>(&file[at]), 4);
    const std::uint32_t size = little32(&file[at + 4]);
    const std::size_t body = at + 8;
    // A data chunk whose size runs past the file (a record cut short) keeps what is there.
    const std::size_t length = std::min<std::size_t>(size, file.size() - body);
    const std::span<const std::uint8_t> chunk = file.subspan(body, length);
    if (id == "fmt ") {
      format = readFormat(chunk);
    } else if (id == "data") {
      data = chunk;
    } else if (id == "smpl" && chunk.size() >= 36 + 24 && little32(&chunk[28]) > 0) {
      wav.loop =
          std::pair<std::size_t, std::size_t>(little32(&chunk[36 + 8]), little32(&chunk[36 + 12]));
    }
    // Skips the filler byte after an odd chunk. This may step one past the end of the file, which
    // the loop condition then catches.
    at = body + length + length % 2;
  }
  if (!format)
    throw SignalFormatError("its WAV file has no format chunk");
  if (!data)
    throw SignalFormatError("its WAV file has no data chunk");
  const bool pcm = format->tag == kPcm && (format->bits == 8 || format->bits == 16);
  const bool floating = format->tag == kFloat && (format->bits == 32 || format->bits == 64);
  if (!pcm && !floating)
    throw SignalFormatError("its WAV samples are " + std::to_string(format->bits) +
                            "-bit of format " + std::to_string(format->tag) +
                            "; 8- or 16-bit PCM or 32- or 64-bit floating point are read");
  const unsigned bytesPerSample = format->bits / 8;
  // Also guarantees that blockAlign is not 0 for the division below and that each frame holds a
  // full first sample.
  if (format->channels == 0 || format->blockAlign < bytesPerSample * format->channels)
    throw SignalFormatError("its WAV format chunk names no whole channel");
  wav.rate = format->rate;
  wav.bits = format->bits;
  wav.floating = floating;
  // An incomplete last frame is dropped: 10 bytes in frames of 4 give 2.
  const std::size_t frames = data->size() / format->blockAlign;
  wav.values.reserve(frames);
  for (std::size_t frame = 0; frame < frames; ++frame)
    wav.values.push_back(sampleValue(*format, data->data() + frame * format->blockAlign));
  return wav;
}

}  // namespace keldrav
