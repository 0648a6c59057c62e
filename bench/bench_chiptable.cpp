#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "chiptable/ChipTable.h"

namespace {

constexpr int kRows = 20000;

// A chip in the style of the boxes' hexadecimal identifiers, e.g. "058A1B2C3D4E".
std::string ChipOfRow(int row) {
  char chip[16];
  std::snprintf(chip, sizeof chip, "058A%08X", static_cast<unsigned>(row) * 2654435761u);
  return chip;
}

void EnsureTable() {
  if (GetChipTableCount() == kRows) return;
  std::vector<CZidItem> rows(kRows);
  for (int row = 0; row < kRows; ++row) {
    MakeZidItem(ChipOfRow(row), row + 1, rows[static_cast<std::size_t>(row)]);
  }
  PublishChipTable(std::move(rows));
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

// Cycles through several chips so that no single lucky or unlucky hash slot decides the time.
void RunLookups(benchmark::State& state, const std::vector<std::string>& chips, bool expectFound) {
  EnsureTable();
  int bib = 0;
  for (const std::string& chip : chips) {
    if (LookupBib(chip, bib) != expectFound) {
      state.SkipWithError("unexpected lookup result");
      return;
    }
  }
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LookupBib(chips[next], bib));
    benchmark::DoNotOptimize(bib);
    next = next + 1 == chips.size() ? 0 : next + 1;
  }
}

// The last 64 rows: a linear scan would have to walk almost the whole table for them.
std::vector<std::string> ChipsNearEnd(bool lowerCase) {
  std::vector<std::string> chips;
  for (int row = kRows - 64; row < kRows; ++row) {
    chips.push_back(lowerCase ? Lower(ChipOfRow(row)) : ChipOfRow(row));
  }
  return chips;
}

void BM_LookupBib_HitNearEnd(benchmark::State& state) {
  RunLookups(state, ChipsNearEnd(false), true);
}

void BM_LookupBib_HitOtherCase(benchmark::State& state) {
  RunLookups(state, ChipsNearEnd(true), true);
}

void BM_LookupBib_Miss(benchmark::State& state) {
  std::vector<std::string> chips;
  for (int i = 0; i < 64; ++i) chips.push_back("FFFF" + std::to_string(10000000 + i));
  RunLookups(state, chips, false);
}

void BM_LookupChip_HitNearEnd(benchmark::State& state) {
  EnsureTable();
  std::string chip;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LookupChip(kRows - 10, chip));
    benchmark::DoNotOptimize(chip.data());
  }
}

}  // namespace

BENCHMARK(BM_LookupBib_HitNearEnd);
BENCHMARK(BM_LookupBib_HitOtherCase);
BENCHMARK(BM_LookupBib_Miss);
BENCHMARK(BM_LookupChip_HitNearEnd);
