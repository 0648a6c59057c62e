#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/Chrono.h"
#include "import/Detection.h"

// Where a search's information lines and progress go. The dialog shows them; the import command
// prints them.
class IImportReport {
 public:
  virtual ~IImportReport() = default;
  virtual void AddInfo(const std::string& line) = 0;
  // The progress window's text; true when the operator asked to stop.
  virtual bool ShowProgress(const std::string& /*text*/) { return false; }
  virtual void PlayWarning() {}
};

// What a search keeps: the detections of the span, in time order after the purge; the markers;
// the chips that the chip table does not know, each once, in the order met.
struct CBoxFileSearch {
  CChrono start;     // the chosen day at the start time
  CChrono end;       // the chosen day at the end time
  CChrono midnight;  // the chosen day at 00:00:00
  bool showAnomalies = false;
  int purgeMs = 50;  // "GTSenseIgnoreInputMsDelta"

  CDetectionList detections;
  CMarkerList markers;
  std::vector<std::string> chipsNotFound;
  int lines = 0;
  int invalidLines = 0;  // neither a detection nor a marker (blank lines not counted)
};

// Parses the box file and fills the search's results, reporting as the dialog does. False
// (with "File %s cannot be opened" reported) when the file cannot be read.
bool ParseBoxFile(const std::string& path, CBoxFileSearch& search, IImportReport& report);

// Removes the detections of one bib that follow the one before them by less than purgeMs (or
// at the same moment), then orders what remains by moment.
void PurgeNearDuplicates(CDetectionList& detections, int purgeMs);
