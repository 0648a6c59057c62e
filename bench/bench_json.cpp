#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "boxes/Json.h"

namespace {

// One box line: ten detections in one array, as the connector pushes them.
std::string DetectionLine() {
  std::string line = "[";
  for (int i = 0; i < 10; ++i) {
    if (i > 0) line += ",";
    line += "{\"Chip\":" + std::to_string(12345 + i) +
            ",\"Moment\":\"2026-06-10 09:05:03.070\",\"TimingPoint\":\"Finish\",\"Type\":2}";
  }
  return line + "]";
}

// Parses text over and over; the parse works in place, so each round starts from a fresh
// copy of the original bytes.
void RunParse(benchmark::State& state, const std::string& text, bool expectRoot) {
  std::vector<char> buffer(text.size() + 1);
  for (auto _ : state) {
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    CJsonNode* root = ParseJson(buffer.data(), nullptr, EJsonReport::kSilent);
    if ((root != nullptr) != expectRoot) {
      state.SkipWithError("unexpected parse result");
      break;
    }
    benchmark::DoNotOptimize(root);
    FreeJson(root);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_ParseDetectionLine(benchmark::State& state) {
  RunParse(state, DetectionLine(), true);
}
BENCHMARK(BM_ParseDetectionLine);

// The depth bound: a megabyte of "[" must fail after a few hundred bytes.
void BM_ParseMegabyteOfBrackets(benchmark::State& state) {
  RunParse(state, std::string(1 << 20, '['), false);
}
BENCHMARK(BM_ParseMegabyteOfBrackets);

// A megabyte line of detections: the cost grows with the line, not faster.
void BM_ParseMegabyteLine(benchmark::State& state) {
  std::string line = "[";
  const std::string one = DetectionLine().substr(1, DetectionLine().size() - 2);
  while (line.size() < (1u << 20)) line += one + ",";
  RunParse(state, line + "]", true);
}
BENCHMARK(BM_ParseMegabyteLine)->Unit(benchmark::kMillisecond);

}  // namespace
