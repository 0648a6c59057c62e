#pragma once

#include <QStyledItemDelegate>
#include <functional>

#include "detections/DetectionsPane.h"
#include "detections/SummaryPane.h"

// Every pane line is 16 pixels high.
inline constexpr int kPaneRowPixels = 16;

// Draws a detections pane line: selected lines white on navy blue, others black on white; after
// one average character of margin a 20-pixel column with the mark of a removed detection; then
// the line's tab-separated parts in columns of 10, 25, 30 and 80 average characters (15 for the
// first of a later race day's line), each clipped to its column; the focus rectangle.
class CDetectionsDelegate : public QStyledItemDelegate {
 public:
  using ItemAt = std::function<const CDetectionItem*(int row)>;
  explicit CDetectionsDelegate(ItemAt itemAt, QObject* parent = nullptr)
      : QStyledItemDelegate(parent), m_itemAt(std::move(itemAt)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The width of a whole line, its four columns drawn.
  static int LineWidth(const QFontMetrics& metrics);

 private:
  ItemAt m_itemAt;
};

// Draws a summary pane line: dark green for a rank, brown for a status; bib, runner, time, pass
// and rank or status in their columns.
class CSummaryDelegate : public QStyledItemDelegate {
 public:
  using ItemAt = std::function<const CSummaryItem*(int row)>;
  explicit CSummaryDelegate(ItemAt itemAt, QObject* parent = nullptr)
      : QStyledItemDelegate(parent), m_itemAt(std::move(itemAt)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  static int LineWidth(const QFontMetrics& metrics);

 private:
  ItemAt m_itemAt;
};
