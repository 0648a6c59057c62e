/*
 * Declares the configuration dialog. It owns its model through a unique_ptr and borrows the
 * operator prompts by reference, and the advanced dialog's model is later built with those
 * prompts. The control pointers are filled by the Make* helpers during construction. The controls
 * sit in layouts set on the dialog, so the dialog is their Qt parent; the accessors expose them
 * for tests. The on-top timer is a plain member.
 */
#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>

#include "app/ConfigDialogModel.h"

// Forward declarations are enough because the class holds only pointers and a reference to these
// types.
class IOperatorPrompts;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The configuration dialog ("Lumetra Configuration"): a thin view over its model. OK runs the
// model's checks and closes only when they pass; the window stores and applies the values
// (CMainController::EndConfiguration).
class CConfigDialog : public QDialog {
  Q_OBJECT

 public:
  // The constructor takes ownership of the model. It keeps a reference to prompts, which must
  // outlive the dialog.
  CConfigDialog(std::unique_ptr<CConfigDialogModel> model, IOperatorPrompts& prompts,
                QWidget* parent = nullptr);

  // The model stays owned by the dialog after exec returns, so a caller can read the accepted
  // values through it.
  CConfigDialogModel& Model() { return *m_model; }

  // The controls, for tests.
  QLineEdit* BoxHostEdit() const { return m_boxHost; }
  QLineEdit* BoxPortEdit() const { return m_boxPort; }
  QLineEdit* ExportFileEdit() const { return m_exportFile; }
  QPushButton* ExportChooserButton() const { return m_exportChooser; }
  QLineEdit* DirectHostEdit() const { return m_directHost; }
  QLineEdit* DirectPortEdit() const { return m_directPort; }
  QLineEdit* ReconnectSecondsEdit() const { return m_reconnectSeconds; }
  QCheckBox* Type2OnlyBox() const { return m_type2Only; }
  QComboBox* BoxReconnectList() const { return m_boxReconnect; }
  QComboBox* LongRacesList() const { return m_longRaces; }
  QCheckBox* IgnoreUnknownBox() const { return m_ignoreUnknown; }
  QCheckBox* BeepDetectionsBox() const { return m_beepDetections; }
  QCheckBox* BeepWhenQuitBox() const { return m_beepWhenQuit; }
  QPushButton* AdvancedButton() const { return m_advanced; }
  QPushButton* LogFolderButton() const { return m_logFolder; }
  QPushButton* ReloadButton() const { return m_reload; }
  QPushButton* OkButton() const { return m_ok; }
  QPushButton* CancelButton() const { return m_cancel; }

  // The one-shot timer after which the dialog stops being on top (tests run it early).
  QTimer& TopmostTimer() { return m_topmostTimer; }

  // Closes the dialog only when the model's checks pass after the fields are taken.
  void accept() override;

 private:
  QWidget* MakeBoxGroup();
  QWidget* MakeDirectGroup();
  QWidget* MakeDetectionsGroup();
  QWidget* MakeButtons();
  // ShowModel copies model to controls; TakeFields copies controls to model.
  void ShowModel();
  void TakeFields();
  void ChooseExportFile();
  void OpenAdvanced();
  // Brings the stay-on-top flag in line with the model's IsTopmost, showing a visible dialog again
  // after the flag changes.
  void ApplyTopmost();

  std::unique_ptr<CConfigDialogModel> m_model;
  // This is a reference, so the prompts object must live at least as long as the dialog.
  IOperatorPrompts& m_prompts;
  // The single-shot on-top timer, started in the constructor only when the model says it is
  // running.
  QTimer m_topmostTimer;
  // Each control pointer is null until the constructor's Make* calls run.
  QLineEdit* m_boxHost = nullptr;
  QLineEdit* m_boxPort = nullptr;
  QLineEdit* m_exportFile = nullptr;
  QPushButton* m_exportChooser = nullptr;
  QLineEdit* m_directHost = nullptr;
  QLineEdit* m_directPort = nullptr;
  QLineEdit* m_reconnectSeconds = nullptr;
  QCheckBox* m_type2Only = nullptr;
  QComboBox* m_boxReconnect = nullptr;
  QComboBox* m_longRaces = nullptr;
  QCheckBox* m_ignoreUnknown = nullptr;
  QCheckBox* m_beepDetections = nullptr;
  QCheckBox* m_beepWhenQuit = nullptr;
  QPushButton* m_advanced = nullptr;
  QPushButton* m_logFolder = nullptr;
  QPushButton* m_reload = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
};
