#pragma once

#include <QApplication>
#include <QPushButton>
#include <memory>

#include "app/ControllerFixture.h"
#include "gui/MainWindow.h"
#include "gui/WidgetPrompts.h"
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

  CMainWindow& OpenWindow() {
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
