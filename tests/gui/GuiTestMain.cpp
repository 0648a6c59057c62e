#include <gtest/gtest.h>

#include <QApplication>

#include "gui/WidgetPrompts.h"

// One QApplication for the whole test process, on the offscreen platform; no message box is
// ever shown: questions take the answers a test queued.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  CWidgetPrompts::UseScriptedAnswers(true);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
