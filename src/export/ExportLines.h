#pragma once

#include <string>

#include "core/Chrono.h"
#include "export/ExportDelivery.h"
#include "export/WorkResult.h"

class IOperatorPrompts;

// What the lines export is asked to do.
struct CExportLinesRequest {
  const CWorkList* snapshot = nullptr;
  CChrono minDelta;
  int exportKind = 0;
  std::string exportFolder;
  std::string genericName;
  bool zip = false;
  bool ftp = false;
  bool quiet = false;  // the background export: no message box
};

// One file per detector and passage ("<folder>/<generic>-<detector>-<n><extension>"), then
// the archive, the uploads to the servers of "FtpServersList" and, unless quiet, the summary.
CExportOutcome ExportLines(const CExportLinesRequest& request, IOperatorPrompts* prompts);

// The labels of "FtpServersList", which joins them with back-slashes.
std::vector<std::string> SplitFtpLabels(const std::string& joined);

// Queues one upload per file and per label of "FtpServersList" (file by file); the failure
// text, "" on success.
std::string QueueUploadsToListedServers(const std::vector<std::string>& files);
