// SPDX-License-Identifier: GPL-2.0-or-later
// The measures of a pass and their text.
#include "host/signal_formats/signal_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace keldrav {

namespace {

// The ladders' references in volts. Index 0 fills the 5 V column and the volts_5v key, index 1 the
// 3.3 V column and volts_3v3, so this order is tied to the headings and keys below.
constexpr std::array kLadders{5.0, 3.3};

// snprintf cuts the text at 63 characters, so a wider format would lose its end rather than
// overrun the buffer.
std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A number for JSON: null where it has no finite value.
std::string jsonNumber(double value, const char* format = "%.6g") {
  return std::isfinite(value) ? formatted(format, value) : "null";
}

// The fixed text is eight characters wide, as %8.2f is, which keeps the dB column aligned when a
// harmonic has no level.
std::string decibelsText(double decibels) {
  return std::isfinite(decibels) ? formatted("%8.2f", decibels) : "    -inf";
}

}  // namespace

// The divisor is 256, not 255, so the top byte stays one step below the reference: on 5 V, 128
// gives 2.5 V and 255 about 4.98 V.
double ladderVolts(double level, double reference) {
  return level * reference / 256;
}

SignalAnalysis analysePass(const PassBytes& pass, unsigned rate) {
  SignalAnalysis analysis;
  analysis.rate = rate;
  analysis.passFrequency = static_cast<double>(rate) / kPassLength;
  const auto [lowest, highest] = std::minmax_element(pass.begin(), pass.end());
  analysis.minimum = *lowest;
  analysis.maximum = *highest;
  analysis.peakToPeak = *highest - *lowest;
  double sum = 0;
  double squares = 0;
  for (const std::uint8_t byte : pass) {
    sum += byte;
    squares += static_cast<double>(byte) * byte;
  }
  constexpr auto n = static_cast<double>(kPassLength);
  analysis.mean = sum / n;
  analysis.rms = std::sqrt(squares / n);
  // This is the root of the mean square less the squared mean. For a flat pass the two are equal,
  // and rounding could leave their difference just below 0, whose root would be NaN; max holds it
  // at 0.
  analysis.acRms = std::sqrt(std::max(0.0, squares / n - analysis.mean * analysis.mean));

  // x[i] = mean + sum over k of amplitude_k * cos(2 pi k i / 299 + phase_k)
  for (int k = 1; k <= kHarmonicsShown; ++k) {
    // The pass is correlated with a cosine and a sine that complete k turns over it. The sine's
    // sum is subtracted, so that atan2(im, re) below gives the phase of a cosine with a plus sign,
    // as in the formula above.
    double re = 0;
    double im = 0;
    for (std::size_t i = 0; i < kPassLength; ++i) {
      const double angle = 2 * std::numbers::pi * k * static_cast<double>(i) / n;
      re += pass[i] * std::cos(angle);
      im -= pass[i] * std::sin(angle);
    }
    Harmonic& harmonic = analysis.harmonics[k - 1];
    harmonic.number = k;
    harmonic.frequency = analysis.passFrequency * k;
    // A cosine of peak A sums to A * 299 / 2, hence the factor 2 / n. That holds because k stays
    // between 1 and 20, clear of 0 and of half of 299.
    harmonic.amplitude = 2 * std::hypot(re, im) / n;
    // Below the rounding of the sums the amplitude is 0 and has no phase.
    if (harmonic.amplitude < 1e-9) {
      // The phase keeps its default of 0 here, since atan2 of rounding noise would give an
      // arbitrary angle.
      harmonic.amplitude = 0;
    } else {
      harmonic.phase = std::atan2(im, re) * 180 / std::numbers::pi;
    }
  }
  const double fundamental = analysis.harmonics[0].amplitude;
  double distortion = 0;
  for (Harmonic& harmonic : analysis.harmonics) {
    // Both amplitudes are tested before the division and the logarithm. With a fundamental of 0
    // every harmonic, the first included, gets -inf.
    harmonic.decibels = fundamental > 0 && harmonic.amplitude > 0
                            ? 20 * std::log10(harmonic.amplitude / fundamental)
                            : -INFINITY;
    if (harmonic.number > 1)
      distortion += harmonic.amplitude * harmonic.amplitude;
  }
  // Without a fundamental there is nothing to divide by, so thd stays empty; a pure fundamental
  // gives a ratio of 0 instead, and the two print differently.
  if (fundamental > 0)
    analysis.thd = std::sqrt(distortion) / fundamental;
  return analysis;
}

namespace {

// The levels both forms give, in their order: the text's label and the JSON's key.
struct Level {
  const char* label;
  const char* key;
  double value;
};

// The labels and keys point to string literals, so they stay valid after the return. The text and
// the JSON both walk this array, so a level added here appears in both; the array's size of 6 must
// grow with it.
std::array<Level, 6> levelsOf(const SignalAnalysis& a) {
  return {{{"minimum", "minimum", static_cast<double>(a.minimum)},
           {"maximum", "maximum", static_cast<double>(a.maximum)},
           {"mean (DC)", "mean", a.mean},
           {"peak-to-peak", "peak_to_peak", static_cast<double>(a.peakToPeak)},
           {"RMS", "rms", a.rms},
           {"AC RMS", "ac_rms", a.acRms}}};
}

}  // namespace

std::string analysisText(const SignalAnalysis& a) {
  std::string text = "pass: 299 bytes at " + std::to_string(a.rate) + " Hz, " +
                     formatted("%.4f", a.passFrequency) + " Hz\n";
  text += "level         bytes    5 V ladder  3.3 V ladder\n";
  // The widths in this format match the heading line above, and those of the harmonics' rows match
  // their own heading; change them together.
  const auto row = [&text](const char* name, double level) {
    char line[96];
    std::snprintf(line, sizeof line, "%-12s %7.2f  %10.4f V  %10.4f V\n", name, level,
                  ladderVolts(level, kLadders[0]), ladderVolts(level, kLadders[1]));
    text += line;
  };
  for (const Level& level : levelsOf(a))
    row(level.label, level.value);
  text += "harmonic  frequency Hz  amplitude      dB   phase deg\n";
  for (const Harmonic& h : a.harmonics) {
    char line[96];
    std::snprintf(line, sizeof line, "%8d  %12.3f  %9.4f  %s  %10.2f\n", h.number, h.frequency,
                  h.amplitude, decibelsText(h.decibels).c_str(), h.phase);
    text += line;
  }
  if (a.thd) {
    // The ratio is printed as a percentage and in dB: 0.01 gives 1.0000 % and -40.00 dB. A ratio
    // of 0 takes the fixed "-inf" in place of its logarithm.
    text += "THD (harmonics 2 to 20): " + formatted("%.4f", *a.thd * 100) + " %, " +
            (*a.thd > 0 ? formatted("%.2f", 20 * std::log10(*a.thd)) : std::string("-inf")) +
            " dB\n";
  } else {
    text += "THD (harmonics 2 to 20): none, the fundamental is 0\n";
  }
  return text;
}

std::string analysisJson(const SignalAnalysis& a) {
  std::string json = "{\n  \"rate\": " + std::to_string(a.rate) + ",\n  \"samples\": 299,\n";
  // Seventeen significant digits let a reader recover the exact double; the other numbers take
  // jsonNumber's six.
  json += "  \"pass_frequency\": " + jsonNumber(a.passFrequency, "%.17g") + ",\n";
  const auto level = [&json](const char* name, double value) {
    // Each level ends in a comma, which is valid JSON because the harmonics array follows the last
    // of them.
    json += std::string("  \"") + name + "\": {\"bytes\": " + jsonNumber(value) +
            ", \"volts_5v\": " + jsonNumber(ladderVolts(value, kLadders[0])) +
            ", \"volts_3v3\": " + jsonNumber(ladderVolts(value, kLadders[1])) + "},\n";
  };
  for (const Level& each : levelsOf(a))
    level(each.key, each.value);
  json += "  \"harmonics\": [\n";
  for (const Harmonic& h : a.harmonics) {
    // An infinite decibel value becomes null, as JSON has no infinity. The comma depends on the
    // numbers 1 to 20 that analysePass assigns: the entry numbered 20 goes without one.
    json += "    {\"number\": " + std::to_string(h.number) +
            ", \"frequency\": " + jsonNumber(h.frequency) +
            ", \"amplitude\": " + jsonNumber(h.amplitude) + ", \"db\": " + jsonNumber(h.decibels) +
            ", \"phase\": " + jsonNumber(h.phase) + "}" +
            (h.number < kHarmonicsShown ? ",\n" : "\n");
  }
  json += "  ],\n  \"thd\": " + (a.thd ? jsonNumber(*a.thd) : std::string("null")) + "\n}\n";
  return json;
}

}  // namespace keldrav
