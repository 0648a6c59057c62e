/*
 * Paints each line of the detections and summary panes by hand instead of through the style. Each
 * delegate turns a row number into its item through the callback it was given, fills the
 * background, draws the item's parts in columns sized from the font's average character width and
 * clipped to them, and then draws the focus rectangle. sizeHint gives every line the same height
 * and a width from LineWidth, so the view's scrolling can reach the last column.
 */
#include "gui/PaneDelegates.h"

#include <QPainter>
#include <algorithm>
#include <vector>

#include "gui/StateImages.h"

namespace {

const QColor kNavy(0, 0, 128);

// Selected lines are navy and all others white, whatever the view's palette says.
void DrawBackground(QPainter* painter, const QStyleOptionViewItem& option, bool selected) {
  painter->fillRect(option.rect, selected ? kNavy : QColor(Qt::white));
}

void DrawFocus(QPainter* painter, const QStyleOptionViewItem& option) {
  // Only the focused line gets the dotted rectangle; shrinking it by one pixel keeps its right and
  // bottom edges inside the line.
  if ((option.state & QStyle::State_HasFocus) == 0) return;
  QPen pen(Qt::DotLine);
  pen.setColor(Qt::gray);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
}

// Draws text clipped to [x, x + width) of the line.
void DrawColumn(QPainter* painter, const QRect& line, int x, int width, const QString& text) {
  const QRect column(x, line.top(), width, line.height());
  painter->save();
  // Clipping to the column, cut to the line, stops a long text from running into the next column
  // or line.
  painter->setClipRect(column.intersected(line));
  painter->drawText(column, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
  painter->restore();
}

}  // namespace

void CDetectionsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  // A row the callback does not resolve draws nothing at all.
  const CDetectionItem* item = m_itemAt(index.row());
  if (item == nullptr) return;
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  // Saving and restoring the painter keeps the pen and clip set here from reaching the next line
  // drawn.
  painter->save();
  DrawBackground(painter, option, selected);
  const int charWidth = option.fontMetrics.averageCharWidth();
  int x = option.rect.left() + charWidth;
  constexpr int kMarkColumn = kRemovedMarkColumnPixels;
  if (ShowsRemovedMark(*item)) {
    // The mark is the smaller of the column width and the line height, less 2, centred both ways:
    // a 20-pixel column on a 16-pixel line gives 14, drawn 3 pixels in and 1 down.
    const int size = std::min(kMarkColumn, option.rect.height()) - 2;
    painter->drawPixmap(x + (kMarkColumn - size) / 2,
                        option.rect.top() + (option.rect.height() - size) / 2, RemovedMark(size));
  }
  // The column is skipped even without a mark, so the text columns line up on every line.
  x += kMarkColumn;
  painter->setPen(selected ? Qt::white : Qt::black);
  const std::vector<CDetectionColumn> columns = DetectionLineColumns(item->text);
  std::vector<QString> texts;
  std::vector<int> widths;
  for (const CDetectionColumn& column : columns) {
    texts.push_back(QString::fromStdString(column.text));
    // Each part is measured so its column can widen when its text is longer than the nominal
    // width.
    widths.push_back(option.fontMetrics.horizontalAdvance(texts.back()));
  }
  const std::vector<int> starts = DetectionColumnStarts(columns, widths, charWidth, x);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    DrawColumn(painter, option.rect, starts[i],
               std::max(columns[i].widthChars * charWidth, widths[i]), texts[i]);
  }
  DrawFocus(painter, option);
  painter->restore();
}

int CDetectionsDelegate::LineWidth(const QFontMetrics& metrics) {
  int chars = 1;
  // One character of margin, then every column and its gap; with columns of 10, 25, 30 and 80 and
  // a gap of 1, that is 1 + 11 + 26 + 31 + 81 = 150 characters.
  for (const int width : kDetectionColumnChars) chars += width + kDetectionColumnGapChars;
  return kRemovedMarkColumnPixels + chars * metrics.averageCharWidth();
}

QSize CDetectionsDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& /*index*/) const {
  return {LineWidth(option.fontMetrics), kPaneRowPixels};
}

void CSummaryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const CSummaryItem* item = m_itemAt(index.row());
  if (item == nullptr) return;
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  painter->save();
  DrawBackground(painter, option, selected);
  const CSummaryRow row = SummaryRow(*item);
  const QColor colour(row.textColour.red, row.textColour.green, row.textColour.blue);
  painter->setPen(selected ? QColor(Qt::white) : colour);
  const int charWidth = option.fontMetrics.averageCharWidth();
  int x = option.rect.left();
  for (const CSummaryColumn& column : row.columns) {
    // Each column starts after its lead characters and is clipped to exactly its nominal width;
    // unlike detections, it never widens.
    x += column.leadChars * charWidth;
    const int width = column.widthChars * charWidth;
    DrawColumn(painter, option.rect, x, width, QString::fromStdString(column.text));
    x += width;
  }
  DrawFocus(painter, option);
  painter->restore();
}

int CSummaryDelegate::LineWidth(const QFontMetrics& metrics) {
  int chars = 0;
  // The width comes from the layout of a default item, so it holds only while every item lays out
  // the same columns.
  for (const CSummaryColumn& column : SummaryRow(CSummaryItem{}).columns) {
    chars += column.leadChars + column.widthChars;
  }
  return chars * metrics.averageCharWidth();
}

QSize CSummaryDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& /*index*/) const {
  return {LineWidth(option.fontMetrics), kPaneRowPixels};
}
