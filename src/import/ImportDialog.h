#pragma once

#include <string>
#include <vector>

#include "import/BoxFileParser.h"
#include "import/ImportBoxDetections.h"

class IOperatorPrompts;

// The import dialog without its widgets: the fields, the search, the information list, the
// time-span menus, the button rules and what each button does.
class CImportDialogModel : public IImportReport {
 public:
  explicit CImportDialogModel(IOperatorPrompts& prompts);

  // Opening: the values remembered from the last dialog of this run, the two folders.
  void Open();

  int day = 1, month = 1, year = 2000;  // the date picker
  std::string startText = "00:00:00";
  std::string endText = "23:59:59";
  std::string filePath;
  std::string outputPath;
  std::string parseDir;  // "CurrentParseDir"
  std::string saveDir;   // "CurrentSaveDir"
  int boxChoice = -1;    // index in BoxIdChoices(), -1 none
  int timeCorrection = 0;
  bool showAnomalies = false;

  static std::vector<std::string> BoxIdChoices();
  static std::vector<std::string> TimeCorrectionChoices();
  std::string BoxId() const;            // the first word of the chosen text
  std::string CorrectionLabel() const;  // "+%dh", "" at index 0

  // The answers of the two file windows ("..."): the path goes into its field and its folder is
  // where that window opens next time.
  void ChooseFile(const std::string& path);
  void ChooseOutput(const std::string& path);

  // "Rechercher": false (with the message; focus names the field) when a field is refused.
  bool Search();
  // The same in steps, for a parse off the dialog's thread: the checks and the first
  // information lines (false, with the message, when a field is refused); then ParseBoxFile
  // into the search with a report of its own; then the search and that report's lines here.
  bool PrepareSearch(CBoxFileSearch& search);
  void FinishSearch(CBoxFileSearch&& search, const std::vector<std::string>& infoLines);
  // The tooltips of the two marker buttons beside the start and end times.
  static const char* StartMarkerTooltip();
  static const char* EndMarkerTooltip();
  std::string focus;  // "start", "end", "file", "output" after a refusal
  const CDetectionList& Detections() const { return m_search.detections; }
  const std::vector<std::string>& InfoLines() const { return m_info; }
  // Lines of the last search's file that were neither a detection nor a marker.
  int InvalidLines() const { return m_search.invalidLines; }
  void ClearInfo() { m_info.clear(); }  // "Effacer ces traces ^^^^^^"

  // The two time-span menus and what choosing an entry puts in the field.
  std::vector<std::string> StartMenu() const;
  std::vector<std::string> EndMenu() const;
  void ChooseStart(std::size_t entry);
  void ChooseEnd(std::size_t entry);

  bool ActionsEnabled() const { return !m_search.detections.empty() && boxChoice >= 0; }
  // "Importer" and "Sauver dans le fichier": true when the dialog ends with that result.
  bool Import();
  bool SaveToFile();
  // The request the main window runs after Import or SaveToFile.
  CImportRequest TakeRequest(int action, int absClock);
  // Cancel or close: stores the two folders.
  void Close();

  // IImportReport
  void AddInfo(const std::string& line) override;
  bool ShowProgress(const std::string& text) override;
  void PlayWarning() override { warned = true; }
  bool warned = false;
  std::string progressText;

 private:
  IOperatorPrompts& m_prompts;
  CBoxFileSearch m_search;
  std::vector<std::string> m_info;
};

// Appends ".zid" unless the path ends in it (in any letter case).
std::string WithZidExtension(const std::string& path);
