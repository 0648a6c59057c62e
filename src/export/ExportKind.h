#pragma once

#include <string>

#include "core/Chrono.h"
#include "export/WorkResult.h"

// The three kinds of export file ("DisplayDetectionType").
enum EExportKind : int {
  kDetectionTimes = 0,  // ".zid", the time text as recorded
  kPassingTimes = 1,    // ".zid", detection time - handicap
  kLogicaTimes = 2,     // "-ljk.txt", LOGICA lines of detection time - handicap
};

// A stored kind outside 0-2 reads as detection times.
int ValidExportKind(int kind);
const char* ExportKindExtension(int kind);
// "Heures de détections", "Temps de passages" or "Temps format LOGICA".
const char* ExportKindText(int kind);
// The best-time column of the export dialogs: the time, the time - handicap, or LOGICA's form.
std::string BestTimeText(int kind, const CChrono& bestTime, const CChrono& handicap);

// A detector id or generic name as it may stand in a file name: path separators, control bytes
// and the characters a Windows course point or FTP server refuses (: * ? " < > |) become "_".
std::string FileNameSafe(const std::string& text);

// The whole content of one export file: CR LF line ends, rows numbered from 1 in a ".zid".
std::string ExportFileContent(int kind, const CWorkRefs& detections, const CChrono& handicap);

// Writes content under a temporary name, then renames it into place, so that an upload never
// reads a half-written file. False (and nothing left behind) when it could not be written.
bool WriteFileAtomically(const std::string& path, const std::string& content);
