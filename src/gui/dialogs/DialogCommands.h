#pragma once

class CMainController;
class IOperatorPrompts;
class QWidget;

// The main window's commands that open the export and import dialogs. Each returns at once
// once its dialog has ended; long work goes on off the main thread with a progress window.

// The detection-lines export dialog.
void RunExportLinesCommand(QWidget* window, IOperatorPrompts& prompts);
// The detections export dialog.
void RunExportDetectionsCommand(QWidget* window, IOperatorPrompts& prompts);
// Command 1017: the import dialog; its detections are then merged into the recording or saved
// to a journal file off the main thread, with a progress window whose stop button ends the
// merge (what was merged before the stop stays, nothing after it is merged).
void RunImportCommand(QWidget* window, CMainController& controller, IOperatorPrompts& prompts);
// An import or save started by RunImportCommand is still running.
bool ImportRunning();
