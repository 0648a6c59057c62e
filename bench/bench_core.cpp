// CChrono operations used for every exported or shown detection: ParseTime of a time text and
// Format of a time of day (target: at most 200 ns each, median). Run with
// --benchmark_repetitions=10 --benchmark_report_aggregates_only=true (make bench).

#include <benchmark/benchmark.h>

#include <string>

#include "core/Chrono.h"

namespace {

void BM_ParseTime(benchmark::State& state) {
  const std::string text = "12:34:56.78";
  CChrono value;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value.ParseTime(text));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_ParseTime);

void BM_ParseTimePoints(benchmark::State& state) {
  const std::string text = "12.34.56";
  CChrono value;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value.ParseTime(text));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_ParseTimePoints);

void BM_Format(benchmark::State& state) {
  const CChrono value((12 * 60 + 34) * 60 + 56, 780);
  for (auto _ : state) {
    std::string text = value.Format();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_Format);

void BM_FormatRoundedDays(benchmark::State& state) {
  const CChrono value((33 * 60 + 5) * 60 + 3, 990);
  for (auto _ : state) {
    std::string text = value.FormatRoundedDays();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FormatRoundedDays);

}  // namespace
