#include "gui/Tooltip.h"

#include <QFontMetrics>
#include <QToolTip>

void SetOperatorTooltip(QWidget* widget, const QString& text) {
  widget->setToolTipDuration(kTooltipMilliseconds);
  const QFontMetrics metrics(QToolTip::font());
  if (metrics.horizontalAdvance(text) <= kTooltipMaxWidth && !text.contains('\n')) {
    widget->setToolTip(text);
    return;
  }
  // Rich text wraps inside a table of the width given; line breaks of the text stay.
  QString escaped = text.toHtmlEscaped();
  escaped.replace('\n', QStringLiteral("<br>"));
  widget->setToolTip(QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
                         .arg(kTooltipMaxWidth)
                         .arg(escaped));
}
