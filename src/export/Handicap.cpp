/*
 * Keeps each detector's handicap as text in the lines-export settings and derives a new handicap
 * from an entered passing time.
 */
#include "export/Handicap.h"

#include "base/Settings.h"

// An absent key reads as kNoHandicapText; a text ParseTime refuses leaves the handicap unset.
CChrono ReadDetectorHandicap(const std::string& detectorId) {
  CChrono handicap;
  handicap.ParseTime(
      ReadTextSetting(kExportLinesSection, "Handicap-" + detectorId, kNoHandicapText));
  return handicap;
}

void StoreDetectorHandicap(const std::string& detectorId, const CChrono& handicap) {
  WriteTextSetting(kExportLinesSection, "Handicap-" + detectorId, handicap.Format());
}

CRealignModel::CRealignModel(std::string bib, int passage, const CChrono& detectionTime,
                             const CChrono& handicap)
    : m_bib(std::move(bib)),
      m_passage(passage),
      m_detectionTime(detectionTime),
      m_handicap(handicap),
      m_newHandicap(handicap) {}

bool CRealignModel::Accept(const std::string& passingTimeText) {
  CChrono passing;
  if (!passing.ParseTime(passingTimeText)) return false;
  // Detection 10:05:00 with entered passing 10:04:30 gives a 30-second handicap; a refused text
  // keeps the previous new handicap.
  m_newHandicap = m_detectionTime - passing;
  return true;
}
