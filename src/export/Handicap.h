#pragma once

#include <string>

#include "core/Chrono.h"

inline constexpr const char* kExportLinesSection = "ExportDetectionLines";
inline constexpr const char* kBackgroundExportSection = "ExportDetectionLines.BackgroundExport";
inline constexpr const char* kExportDetectionsSection = "ExportDetections";
inline constexpr const char* kNoHandicapText = "00:00:00.00";

// A detector's handicap ("Handicap-" + id of the lines export); unset when it does not read.
CChrono ReadDetectorHandicap(const std::string& detectorId);
void StoreDetectorHandicap(const std::string& detectorId, const CChrono& handicap);

// The realignment dialog: it shows a detection and proposes its passing time; the entered
// passing time gives the new handicap = detection time - passing time.
class CRealignModel {
 public:
  CRealignModel(std::string bib, int passage, const CChrono& detectionTime,
                const CChrono& handicap);

  const std::string& Bib() const { return m_bib; }
  int Passage() const { return m_passage; }
  std::string DetectionTimeText() const { return m_detectionTime.Format(); }
  // What the edit field proposes: the current passing time.
  std::string ProposedPassingTime() const { return (m_detectionTime - m_handicap).Format(); }
  // OK: false (the dialog shows kInvalidPassingTime and stays open) when the text does not read.
  bool Accept(const std::string& passingTimeText);
  const CChrono& NewHandicap() const { return m_newHandicap; }

  static constexpr const char* kInvalidPassingTime =
      "Temps invalide.\nLe format est 'hh:mn:ss.ct' ou 'hh.mm.ss.ct'\nLes centièmes de secondes "
      "sont facultatifs";

 private:
  std::string m_bib;
  int m_passage;
  CChrono m_detectionTime;
  CChrono m_handicap;
  CChrono m_newHandicap;
};
