// SPDX-License-Identifier: GPL-2.0-or-later
// What a pass plays, measured: its frequency at a rate, the bytes' levels and the volts they
// give on a DAC's ladder, and the harmonics of a DFT of the 299 bytes, as text or JSON.
#pragma once

#include <array>
#include <string>

#include "host/signal_formats/signal_conversion.h"

namespace keldrav {

inline constexpr int kHarmonicsShown = 20;

struct Harmonic {
  int number = 0;        // 1 for the fundamental
  double frequency = 0;  // Hz
  double amplitude = 0;  // peak, in bytes
  double decibels = 0;   // against the fundamental; -inf where either is 0
  double phase = 0;      // degrees, of the cosine at the pass's start, -180 to 180
};

struct SignalAnalysis {
  unsigned rate = kDefaultPortRate;
  double passFrequency = 0;  // rate / 299
  int minimum = 0;
  int maximum = 0;
  double mean = 0;  // the DC level
  int peakToPeak = 0;
  double rms = 0;    // of the bytes as they are, DC included
  double acRms = 0;  // of the bytes about their mean
  std::array<Harmonic, kHarmonicsShown> harmonics{};
  // The harmonics 2 to 20 against the fundamental: sqrt(sum of their squares) / fundamental,
  // as a ratio; nothing when the fundamental is 0.
  std::optional<double> thd;
};

// The volts a byte level gives on an 8-bit ladder of the reference: level * volts / 256.
double ladderVolts(double level, double reference);

SignalAnalysis analysePass(const PassBytes& pass, unsigned rate);

std::string analysisText(const SignalAnalysis& analysis);
std::string analysisJson(const SignalAnalysis& analysis);

}  // namespace keldrav
