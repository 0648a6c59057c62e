#pragma once

#include <QApplication>
#include <QPushButton>
#include <memory>

#include "app/ControllerFixture.h"
#include "gui/MainWindow.h"
#include "gui/WidgetPrompts.h"
#include "gui/dialogs/ConfigDialog.h"
#include "gui/dialogs/DialogRunner.h"
#include "platform/KeyboardState.h"

// The Ctrl key as a test holds it.
class CTestKeyboard : public IKeyboardState {
 public:
  bool ScrollLockOn() const override { return scrollLock; }
  bool CtrlHeld() const override { return ctrl; }
  bool scrollLock = false;
  bool ctrl = false;
};

// A controller with its window, offscreen; questions answered by the prompts' script.
class MainWindowTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    CWidgetPrompts::UseScriptedAnswers(true);
    CWidgetPrompts::TakeShown();
  }
  void TearDown() override {
    m_window.reset();
    ControllerTest::TearDown();
  }

  // The window as the operator has it once the configuration dialog of its start (timer
  // 22662) was cancelled.
  CMainWindow& OpenWindow() {
    CMainWindow& window = OpenWindowOnly();
    const bool shown = PumpUntil([] { return qobject_cast<CConfigDialog*>(LastOpenedDialog()); });
    EXPECT_TRUE(shown) << "no configuration dialog at start";
    if (auto* dialog = qobject_cast<CConfigDialog*>(LastOpenedDialog())) {
      dialog->CancelButton()->click();
    }
    PumpUntil([] { return LastOpenedDialog() == nullptr; });
    return window;
  }

  // The window just opened: its configuration dialog is due 100 ms later.
  CMainWindow& OpenWindowOnly() {
    m_controller = std::make_unique<CMainController>(m_widgetPrompts, m_sounds, m_journal);
    m_controller->SetKeyboard(&m_keyboard);
    m_window = std::make_unique<CMainWindow>(*m_controller, m_widgetPrompts, m_keyboard);
    AttachLogWindow(&m_controller->LogPane());
    m_window->resize(1280, 760);
    m_window->show();
    m_controller->Open();
    QApplication::processEvents();
    return *m_window;
  }

  CWidgetPrompts m_widgetPrompts;
  CTestKeyboard m_keyboard;
  std::unique_ptr<CMainWindow> m_window;
};
