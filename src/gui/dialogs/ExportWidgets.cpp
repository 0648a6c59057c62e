/*
 * Builders for the controls that both export dialogs share: labels, push buttons, the rows list
 * with column widths kept in proportion to its width, and the row of kind radio buttons. Each
 * control is named through Named, so tests and screen readers find it by name. The column sizer is
 * a child of its list and is deleted with it.
 */
#include "gui/dialogs/ExportWidgets.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "export/ExportLinesDialog.h"
#include "gui/dialogs/DialogRunner.h"

QLabel* BuddyLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setBuddy(buddy);
  return label;
}

QLabel* BoldLabel(const QString& text, const QString& name) {
  auto* label = Named(new QLabel(text), name);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QPushButton* MakeButton(QWidget* owner, const QString& caption, const QString& name,
                        std::function<void()> clicked) {
  auto* button = Named(new QPushButton(caption), name);
  // Without this, Enter typed in a line edit could press the button.
  button->setAutoDefault(false);
  // The owner is the connection's context, so the callback stops once the owner is destroyed.
  QObject::connect(button, &QPushButton::clicked, owner, [clicked] { clicked(); });
  return button;
}

QTreeWidget* MakeRowList(const QString& name, const std::vector<std::string>& titles) {
  auto* list = Named(new QTreeWidget, name);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QStringList headers;
  for (const std::string& title : titles) headers << Q(title);
  list->setHeaderLabels(headers);
  list->header()->setDefaultAlignment(Qt::AlignCenter);
  // With the last section not stretched, the widths KeepColumnWidths sets are kept exactly.
  list->header()->setStretchLastSection(false);
  list->setMinimumHeight(160);
  return list;
}

void AddRow(QTreeWidget* list, const std::vector<std::string>& texts) {
  auto* item = new QTreeWidgetItem(list);
  for (std::size_t column = 0; column < texts.size(); ++column) {
    item->setText(int(column), Q(texts[column]));
    item->setTextAlignment(int(column), Qt::AlignCenter);
  }
}

// Indices of the selected top-level rows in ascending order; empty when nothing is selected.
std::vector<std::size_t> SelectedRows(QTreeWidget* list) {
  std::vector<std::size_t> rows;
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    if (list->topLevelItem(row)->isSelected()) rows.push_back(std::size_t(row));
  }
  return rows;
}

namespace {

// Listens on the list's viewport, whose width also changes when the vertical scroll bar appears or
// goes.
class CColumnSizer : public QObject {
 public:
  CColumnSizer(QTreeWidget* list, std::vector<int> parts, int whole)
      : QObject(list), m_list(list), m_parts(std::move(parts)), m_whole(whole) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) Apply();
    return QObject::eventFilter(watched, event);
  }
  void Apply() {
    const int width = m_list->viewport()->width();
    for (std::size_t column = 0; column < m_parts.size(); ++column) {
      // Integer division truncates: a 300-pixel viewport and 5 parts of 16 give 300*5/16 = 93,
      // minus one, so 92; no column gets less than 1 pixel.
      m_list->setColumnWidth(int(column), std::max(1, width * m_parts[column] / m_whole - 1));
    }
  }

 private:
  QTreeWidget* m_list;
  std::vector<int> m_parts;
  int m_whole;
};

}  // namespace

void KeepColumnWidths(QTreeWidget* list, std::vector<int> parts, int whole) {
  auto* sizer = new CColumnSizer(list, std::move(parts), whole);
  list->viewport()->installEventFilter(sizer);
  // Applied once at once, so the columns are sized before any resize event arrives.
  sizer->Apply();
}

QButtonGroup* MakeKindButtons(QWidget* owner, QBoxLayout* layout, int kind,
                              std::function<void(int)> chosen) {
  auto* group = new QButtonGroup(owner);
  auto* row = new QHBoxLayout;
  const std::vector<std::string> captions = ExportKindCaptions();
  for (std::size_t i = 0; i < captions.size(); ++i) {
    auto* radio = Named(new QRadioButton(Q(captions[i])), Q(captions[i]));
    // A kind outside the caption range leaves every button unchecked.
    radio->setChecked(int(i) == kind);
    // Each button's id is its caption index, and idClicked passes that id on to chosen.
    group->addButton(radio, int(i));
    row->addWidget(radio);
  }
  row->addStretch(1);
  layout->addLayout(row);
  QObject::connect(group, &QButtonGroup::idClicked, owner, [chosen](int id) { chosen(id); });
  return group;
}
