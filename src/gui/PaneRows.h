#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

// The rows a pane's list view shows, kept in step with its pane model (a detections, summary
// or log model). The pane model is written from any thread; this list catches up on the main
// thread when the model's change notice arrives (Refresh), at the window's own pace: rows only
// ever leave from the front (purge, clear) and arrive at the end.
template <typename Item>
class CPaneRows : public QAbstractListModel {
 public:
  // fetch: the items added after `seen` ones (seen becomes the number added so far);
  // firstKept: the number of the first item still in the pane model.
  using Fetch = std::function<std::vector<Item>(std::uint64_t& seen)>;
  using FirstKept = std::function<std::uint64_t()>;
  using Text = std::function<QString(const Item&)>;

  CPaneRows(Fetch fetch, FirstKept firstKept, Text text, QObject* parent = nullptr)
      : QAbstractListModel(parent),
        m_fetch(std::move(fetch)),
        m_firstKept(std::move(firstKept)),
        m_text(std::move(text)) {}

  // Takes what changed in the pane model. Rows that left it leave the view first, then the
  // new rows are appended. The rows held are always the pane model's items numbered
  // [m_first, m_seen).
  void Refresh() {
    const std::uint64_t before = m_seen;
    std::vector<Item> added = m_fetch(m_seen);
    const std::uint64_t addedFrom = m_seen - added.size();
    // Items purged before this view saw them: every row held is older still, and gone too.
    if (addedFrom > before) DropFront(m_rows.size(), addedFrom);
    if (!added.empty()) {
      const int at = static_cast<int>(m_rows.size());
      beginInsertRows(QModelIndex(), at, at + static_cast<int>(added.size()) - 1);
      for (Item& item : added) m_rows.push_back(std::move(item));
      endInsertRows();
    }
    // Purged or cleared since (also after the fetch).
    const std::uint64_t firstKept = std::min(m_firstKept(), m_seen);
    if (firstKept > m_first) DropFront(static_cast<std::size_t>(firstKept - m_first), firstKept);
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
      return m_text(m_rows[static_cast<std::size_t>(index.row())]);
    }
    return {};
  }
  const Item* ItemAt(int row) const {
    return row >= 0 && row < static_cast<int>(m_rows.size())
               ? &m_rows[static_cast<std::size_t>(row)]
               : nullptr;
  }

 private:
  void DropFront(std::size_t count, std::uint64_t newFirst) {
    count = std::min(count, m_rows.size());
    if (count > 0) {
      beginRemoveRows(QModelIndex(), 0, static_cast<int>(count) - 1);
      m_rows.erase(m_rows.begin(), m_rows.begin() + static_cast<std::ptrdiff_t>(count));
      endRemoveRows();
    }
    m_first = newFirst;
  }

  Fetch m_fetch;
  FirstKept m_firstKept;
  Text m_text;
  std::deque<Item> m_rows;
  std::uint64_t m_seen = 0;   // items taken from the pane model so far
  std::uint64_t m_first = 0;  // the pane model's number of m_rows.front()
};
