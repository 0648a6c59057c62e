#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>

#include "MainWindowFixture.h"
#include "app/WindowIds.h"
#include "gui/dialogs/DialogCommands.h"
#include "gui/dialogs/DialogRunner.h"
#include "gui/dialogs/ProgressDialog.h"
#include "gui/dialogs/TaskRunner.h"

// The window with its dialogs driven by scripts: a script runs while its dialog is shown, sets
// fields and presses buttons, and no nested event loop ever runs.
class DialogTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    DialogRunner::ClearScripts();
  }
  void TearDown() override {
    EXPECT_TRUE(PumpUntil([] { return RunningTasks() == 0; }, 60000));
    DialogRunner::ClearScripts();
    MainWindowTest::TearDown();
  }

  // Queues a script for the next dialog of type D.
  template <typename D>
  static void Expect(std::function<void(D&)> script) {
    DialogRunner::QueueScript([script](QDialog& dialog) {
      auto* typed = dynamic_cast<D*>(&dialog);
      ASSERT_NE(typed, nullptr) << dialog.objectName().toStdString();
      script(*typed);
    });
  }

  // Presses a window button whose dialog the queued scripts drive.
  void Press(int command) {
    QPushButton* button = m_window->CommandButton(command);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_FALSE(DialogRunner::HasQueuedScripts());
  }

  static void Type(QLineEdit* edit, const QString& text) { edit->setText(text); }
  static bool WaitForTasks(int ms = 60000) {
    return PumpUntil([] { return RunningTasks() == 0; }, ms);
  }
  static CProgressDialog* ProgressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* progress = dynamic_cast<CProgressDialog*>(widget)) return progress;
    }
    return nullptr;
  }
  static void Grab(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("LUMETRA_SCREENSHOT_DIR")) {
      widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }
  }
};
