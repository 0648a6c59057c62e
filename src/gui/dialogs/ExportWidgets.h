#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QBoxLayout;
class QButtonGroup;
class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;

// Controls the two export dialogs build alike.

// A label whose mnemonic focuses the buddy.
QLabel* BuddyLabel(const QString& text, QWidget* buddy);
QLabel* BoldLabel(const QString& text, const QString& name);
// A push button named for tests and screen readers, never a default button by accident.
QPushButton* MakeButton(QWidget* owner, const QString& caption, const QString& name,
                        std::function<void()> clicked);
// The rows list: centred columns, whole-row extended selection, no editing.
QTreeWidget* MakeRowList(const QString& name, const std::vector<std::string>& titles);
void AddRow(QTreeWidget* list, const std::vector<std::string>& texts);
std::vector<std::size_t> SelectedRows(QTreeWidget* list);
// Column widths in parts of the list's visible width, minus one pixel each, kept as the list
// (or its scroll bar) changes size.
void KeepColumnWidths(QTreeWidget* list, std::vector<int> parts, int whole);
// The three kind radio buttons in a row, "kind" checked; chosen(kind) on a click.
QButtonGroup* MakeKindButtons(QWidget* owner, QBoxLayout* layout, int kind,
                              std::function<void(int)> chosen);
