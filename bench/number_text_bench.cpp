// SPDX-License-Identifier: GPL-2.0-or-later
// Speed of the number text form on the values a signal file and the scale labels hold:
// whole pixel rows, short fractions and values in exponent notation.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/number_text.h"

namespace keldrav {
namespace {

std::vector<float> pixelRows() {
  std::vector<float> values;
  for (int row = 0; row < 200; ++row)
    values.push_back(static_cast<float>(row));
  return values;
}

// Both signs, short exact binary fractions such as 0.5 and -98.75, and values such as 0.1 that a
// float can only approximate.
std::vector<float> fractions() {
  return {0.5f, -0.25f, 0.1f, 123.5f, 0.1234567f, 1234.567f, -98.75f, 0.0000001f};
}

// The range ends are here: 3.402823e38f lies at the top of float, and 1e-45f rounds to its
// smallest subnormal.
std::vector<float> exponentForms() {
  return {12345678.0f, 1.5e-7f, 0.012345678f, 3.402823e38f, 1e-45f, -6.02e23f, 1e10f, 2.5e-20f};
}

void formatValues(benchmark::State& state, std::vector<float> values) {
  for (auto _ : state) {
    for (float value : values)
      benchmark::DoNotOptimize(formatNumber(value));
  }
  // One iteration formats the whole list, so the rate is per number: pixelRows counts 200 items an
  // iteration, fractions 8.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

// The texts are made by formatNumber before the timed loop, so only parsing is measured, and only
// on the form that formatNumber writes.
void parseValues(benchmark::State& state, std::vector<float> values) {
  std::vector<std::string> texts;
  for (float value : values)
    texts.push_back(formatNumber(value));
  for (auto _ : state) {
    for (const std::string& text : texts)
      benchmark::DoNotOptimize(parseNumber(text));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

// The second argument is just the label in the reported name, formatValues/pixelRows; the third
// builds the list, outside the timed loop.
BENCHMARK_CAPTURE(formatValues, pixelRows, pixelRows());
BENCHMARK_CAPTURE(formatValues, fractions, fractions());
BENCHMARK_CAPTURE(formatValues, exponentForms, exponentForms());
BENCHMARK_CAPTURE(parseValues, pixelRows, pixelRows());
BENCHMARK_CAPTURE(parseValues, fractions, fractions());
BENCHMARK_CAPTURE(parseValues, exponentForms, exponentForms());

}  // namespace
}  // namespace keldrav
