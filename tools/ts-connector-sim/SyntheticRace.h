#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "DetectionSource.h"
#include "SimOptions.h"

// A race of R runners over L laps: each lap every runner passes once, in an order shuffled
// per lap. A passage is one type 2 read, preceded by a type 1 read for type1Share percent of
// the passages and followed by a repeated type 2 read 10-40 ms later for repeatShare percent.
// The shares are spread evenly, so N passages carry exactly floor(N * share / 100) of each.
// Moments are the time of the send, except a repeat's, which follows its read.
class CSyntheticRace : public CDetectionSource {
 public:
  explicit CSyntheticRace(const CSimOptions& options);

  bool HasMore() const override;
  CSimDetection Next() override;

 private:
  enum class EReadKind { kType1, kRead, kRepeat };
  struct CPlannedRead {
    std::int64_t chip;
    EReadKind kind;
  };

  void PlanNextPassage();
  void ShuffleLap();

  const CSimOptions& m_options;
  std::mt19937 m_random;
  std::vector<std::int64_t> m_lapOrder;
  std::size_t m_nextInLap = 0;
  std::int64_t m_passagesDone = 0;
  int m_type1Credit = 0;
  int m_repeatCredit = 50;  // out of phase with type 1 so both do not always hit one passage
  std::deque<CPlannedRead> m_planned;
  std::int64_t m_lastReadNs = 0;
};
