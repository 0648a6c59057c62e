#pragma once

#include <string>
#include <vector>

#include "import/Detection.h"

class IOperatorPrompts;

// Results of the import dialog.
inline constexpr int kImportMerge = 16;  // into the recording
inline constexpr int kImportSave = 17;   // to a journal file

// The progress window of an import or a save, with its stop button.
class IImportProgressWindow {
 public:
  virtual ~IImportProgressWindow() = default;
  virtual void Open(const std::string& title) = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual bool StopPressed() = 0;
  // How many of the batch are done, for a progress bar; told with each text and at the end.
  virtual void SetCount(int /*done*/, int /*total*/) {}
  virtual void Close() = 0;
};

// What the dialog hands to the main window.
struct CImportRequest {
  int action = 0;  // kImportMerge or kImportSave
  CDetectionList detections;
  std::string boxId;
  int timeCorrection = 0;  // 0-3: that many times 24 hours added
  std::string outputPath;  // kImportSave only
  std::vector<std::string> infoLines;
  int absClock = 0;  // "BAbsClock"
};

// The main window's import command: merges the detections into the recording (no journal, no
// forwarding) or appends them as journal lines to the output file, with its log lines. The
// detections are consumed. False when the output file could not be created or written.
bool ImportBoxDetections(CImportRequest& request, IImportProgressWindow& progress,
                         IOperatorPrompts& prompts);
