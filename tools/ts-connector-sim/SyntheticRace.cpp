/*
 * Produces the reads of the synthetic race on demand. PlanNextPassage takes the next chip from the
 * shuffled lap order and queues up to three reads for that passage. Next pops the reads one at a
 * time and dates each one.
 */
#include "SyntheticRace.h"

#include <algorithm>

#include "Clock.h"
#include "MomentText.h"

CSyntheticRace::CSyntheticRace(const CSimOptions& options)
    : m_options(options), m_random(options.seed) {
  for (int runner = 0; runner < options.runners; ++runner) {
    m_lapOrder.push_back(options.firstChip + runner);
  }
  ShuffleLap();
}

void CSyntheticRace::ShuffleLap() {
  std::shuffle(m_lapOrder.begin(), m_lapOrder.end(), m_random);
}

bool CSyntheticRace::HasMore() const {
  // With loop set, the race never runs out and passages continue past runners × laps.
  return !m_planned.empty() || m_options.loop ||
         m_passagesDone < std::int64_t{m_options.runners} * m_options.laps;
}

void CSyntheticRace::PlanNextPassage() {
  if (m_nextInLap == m_lapOrder.size()) {
    m_nextInLap = 0;
    ShuffleLap();
  }
  const std::int64_t chip = m_lapOrder[m_nextInLap++];
  ++m_passagesDone;

  // The credit adds up share per passage: with type1Share 20 it reaches 100 on passages 5, 10 and
  // 15, and each time 100 is taken off.
  m_type1Credit += m_options.type1Share;
  if (m_type1Credit >= 100) {
    m_type1Credit -= 100;
    m_planned.push_back({chip, EReadKind::kType1});
  }
  m_planned.push_back({chip, EReadKind::kRead});
  m_repeatCredit += m_options.repeatShare;
  if (m_repeatCredit >= 100) {
    m_repeatCredit -= 100;
    m_planned.push_back({chip, EReadKind::kRepeat});
  }
}

CSimDetection CSyntheticRace::Next() {
  if (m_planned.empty()) PlanNextPassage();
  const CPlannedRead read = m_planned.front();
  m_planned.pop_front();

  std::int64_t momentNs = RealtimeNs();
  if (read.kind == EReadKind::kRepeat) {
    std::uniform_int_distribution<int> delayMs(10, 40);
    // A repeat is dated 10 to 40 ms after the last type 2 read, not at the time of the send.
    momentNs = m_lastReadNs + std::int64_t{delayMs(m_random)} * 1'000'000;
  } else if (read.kind == EReadKind::kRead) {
    m_lastReadNs = momentNs;
  }
  // The last field is the read type: 1 for a type 1 read, and 2 for both a read and its repeat.
  return {read.chip, FormatMoment(momentNs, m_options.momentDate),
          read.kind == EReadKind::kType1 ? 1 : 2};
}
