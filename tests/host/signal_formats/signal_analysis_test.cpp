// SPDX-License-Identifier: GPL-2.0-or-later
// The measures of a pass on signals whose spectrum is known: a sine, a square, a constant.
#include "host/signal_formats/signal_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/signal_formats/signal_samples.h"

namespace keldrav {
namespace {

TEST(SignalAnalysisTest, ASineGivesItsAmplitudeAndHarmonicsBelowMinus40Decibels) {
  for (const double amplitude : {10.0, 50.0, 90.0, 127.0}) {
    SCOPED_TRACE(amplitude);
    const SampleBuffer sine = signalOf([amplitude](int i) {
      return std::round(128 + amplitude * std::sin(2 * std::numbers::pi * i / 299));
    });
    const SignalAnalysis a = analysePass(playedPass(sine), kDefaultPortRate);
    // The rounding of each sample to its byte moves the amplitude by far less than a level.
    EXPECT_NEAR(a.harmonics[0].amplitude, amplitude, 0.05);
    EXPECT_NEAR(a.harmonics[0].phase, -90, 0.1);  // a sine is a cosine a quarter late
    EXPECT_NEAR(a.mean, 128, 0.05);
    EXPECT_NEAR(a.acRms, amplitude / std::numbers::sqrt2, 0.1);
    for (int k = 2; k <= kHarmonicsShown; ++k)
      EXPECT_LT(a.harmonics[k - 1].decibels, -40) << k;
    ASSERT_TRUE(a.thd);
    EXPECT_LT(*a.thd, 0.02);  // the rounding to bytes, at most half a level a sample
  }
}

TEST(SignalAnalysisTest, ASquareGivesOddHarmonicsAtOneOverK) {
  for (const int high : {200, 255, 60}) {
    SCOPED_TRACE(high);
    const SampleBuffer square = signalOf([high](int i) { return i < 150 ? high : 0; });
    const SignalAnalysis a = analysePass(playedPass(square), kDefaultPortRate);
    EXPECT_NEAR(a.harmonics[0].amplitude, 4 / std::numbers::pi * high / 2, 0.5);
    for (int k = 3; k <= kHarmonicsShown; k += 2)
      EXPECT_NEAR(a.harmonics[k - 1].decibels, 20 * std::log10(1.0 / k), 0.5) << k;
    EXPECT_EQ(a.minimum, 0);
    EXPECT_EQ(a.maximum, high);
    EXPECT_EQ(a.peakToPeak, high);
  }
}

TEST(SignalAnalysisTest, AConstantGivesItsLevelAloneAndNoDistortion) {
  for (const int level : {0, 1, 128, 255}) {
    SCOPED_TRACE(level);
    const SignalAnalysis a =
        analysePass(playedPass(signalOf([level](int) { return level; })), 8000);
    EXPECT_EQ(a.mean, level);
    EXPECT_EQ(a.rms, level);
    EXPECT_EQ(a.acRms, 0);
    EXPECT_EQ(a.peakToPeak, 0);
    for (const Harmonic& h : a.harmonics) {
      EXPECT_EQ(h.amplitude, 0) << h.number;
      EXPECT_FALSE(std::isfinite(h.decibels)) << h.number;
    }
    EXPECT_FALSE(a.thd);
    EXPECT_NE(analysisJson(a).find("\"thd\": null"), std::string::npos);
  }
}

TEST(SignalAnalysisTest, TheRateGivesThePassAndHarmonicFrequenciesAndTheLadderTheVolts) {
  const SignalAnalysis a = analysePass(playedPass(drawnSine()), 29900);
  EXPECT_DOUBLE_EQ(a.passFrequency, 100);
  EXPECT_DOUBLE_EQ(a.harmonics[19].frequency, 2000);
  EXPECT_DOUBLE_EQ(ladderVolts(128, 5), 2.5);
  EXPECT_DOUBLE_EQ(ladderVolts(256, 3.3), 3.3);
  EXPECT_EQ(a.minimum, 10);
  EXPECT_EQ(a.maximum, 190);
}

}  // namespace
}  // namespace keldrav
