#pragma once

#include <QString>
#include <QWidget>

// The program's tooltips: at most 400 pixels wide (longer texts wrap) and shown for 15 s.
inline constexpr int kTooltipMaxWidth = 400;
inline constexpr int kTooltipMilliseconds = 15000;

void SetOperatorTooltip(QWidget* widget, const QString& text);
