/*
 * Builds the manual insertion window over a CInsertTimeDialogModel it owns, filling each control
 * from the model's fields. Changing the correction combo writes the model and refreshes the
 * warning icon and label through ShowCorrection. OK copies every control into the model and closes
 * only when Ok() passes; otherwise focus goes to the field FailedField names. Cancel closes
 * without writing the model.
 */
#include "gui/dialogs/InsertTimeDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/RaceDays.h"
#include "gui/StateImages.h"

namespace {

// The std::string is taken as UTF-8.
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Gives the control the same object and accessible name, so it can be found by that name.
template <typename Control>
Control* Named(Control* control, const QString& name) {
  control->setObjectName(name);
  control->setAccessibleName(name);
  return control;
}

}  // namespace

CInsertTimeDialog::CInsertTimeDialog(std::unique_ptr<CInsertTimeDialogModel> model, QWidget* parent)
    : QDialog(parent), m_model(std::move(model)) {
  setWindowTitle(QStringLiteral("Manual bib number input"));
  setObjectName(QStringLiteral("Manual bib number input"));
  setWindowIcon(ProgramIcon());

  m_caption = Named(new QLabel(Q(m_model->Caption())), QStringLiteral("Insert time"));
  QFont bold = m_caption->font();
  bold.setBold(true);
  m_caption->setFont(bold);
  m_time = Named(new QLineEdit(Q(m_model->timeText)), QStringLiteral("Time to insert"));
  m_bib = Named(new QLineEdit(Q(m_model->bibText)), QStringLiteral("Bib number"));
  m_detector = Named(new QComboBox, QStringLiteral("Detector"));
  for (const std::string& id : m_model->DetectorIds()) m_detector->addItem(Q(id));
  m_detector->setCurrentIndex(m_model->detectorIndex);
  m_correction = Named(new QComboBox, QStringLiteral("Time correction"));
  for (const char* choice : kDaysToAddChoices) m_correction->addItem(QString::fromUtf8(choice));
  // The combo's signal is not connected yet, so this does not run the handler; ShowCorrection is
  // called explicitly further down instead.
  m_correction->setCurrentIndex(m_model->correction);
  m_correctionIcon = Named(new QLabel, QStringLiteral("Days added icon"));
  const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
  m_correctionIcon->setPixmap(
      style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
  m_correctionLabel = Named(new QLabel, QStringLiteral("Days added"));
  m_correctionLabel->setFont(bold);
  // Sized for "+72h" plus 4 pixels, so the label keeps its width as its text changes.
  m_correctionLabel->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(QStringLiteral("+72h")) +
                                     4);

  auto* grid = new QGridLayout;
  // The buddy lets the caption's & shortcut move focus to its control.
  const auto addRow = [grid](int row, const QString& caption, QWidget* control) {
    auto* label = new QLabel(caption);
    label->setBuddy(control);
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
  };
  addRow(0, QStringLiteral("T&ime to insert:"), m_time);
  addRow(1, QStringLiteral("&Bib number:"), m_bib);
  addRow(2, QStringLiteral("&Detector :"), m_detector);
  addRow(3, QStringLiteral("Time &correction:"), m_correction);
  auto* days = new QHBoxLayout;
  days->addWidget(m_correctionIcon);
  days->addWidget(m_correctionLabel);
  days->addStretch();
  grid->addLayout(days, 3, 2);
  // Column 2 keeps room for the icon and the label even while they are hidden, so the grid does
  // not shift when the correction appears. With a 16-pixel icon, that is the width of "+72h" plus
  // 32.
  grid->setColumnMinimumWidth(
      2, fontMetrics().horizontalAdvance(QStringLiteral("+72h")) + iconSize + 16);

  m_ok = Named(new QPushButton(QStringLiteral("OK")), QStringLiteral("OK"));
  m_cancel = Named(new QPushButton(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
  // With OK as the default and Cancel not auto-default, Enter in any edit runs accept.
  m_cancel->setAutoDefault(false);
  m_ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_caption);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(m_correction, &QComboBox::currentIndexChanged, this, [this](int index) {
    m_model->correction = index;
    ShowCorrection();
  });
  connect(m_ok, &QPushButton::clicked, this, &CInsertTimeDialog::accept);
  connect(m_cancel, &QPushButton::clicked, this, &CInsertTimeDialog::reject);
  // Needed once here because the connection above comes after the combo's first index is set.
  ShowCorrection();
  m_bib->setFocus();
}

void CInsertTimeDialog::ShowCorrection() {
  const bool shown = m_model->CorrectionShown();
  m_correctionIcon->setVisible(shown);
  m_correctionLabel->setVisible(shown);
  // The text is set even when hidden, so it is already right when the label is shown.
  m_correctionLabel->setText(Q(m_model->CorrectionLabel()));
}

// Every control is copied before the check, so the model judges exactly what is on screen.
void CInsertTimeDialog::accept() {
  m_model->timeText = m_time->text().toStdString();
  m_model->bibText = m_bib->text().toStdString();
  m_model->detectorIndex = m_detector->currentIndex();
  m_model->correction = m_correction->currentIndex();
  if (m_model->Ok()) {
    QDialog::accept();
    return;
  }
  // Only the failing field is touched, and the dialog stays open.
  switch (m_model->FailedField()) {
    case CInsertTimeDialogModel::EField::kBib:
      m_bib->setText(Q(m_model->bibText));  // emptied when it was not a bib
      m_bib->setFocus();
      break;
    case CInsertTimeDialogModel::EField::kTime:
      m_time->setFocus();
      m_time->selectAll();
      break;
    case CInsertTimeDialogModel::EField::kDetector:
      m_detector->setFocus();
      break;
    // No field is blamed: focus stays where it is and the window stays open.
    case CInsertTimeDialogModel::EField::kNone:
      break;
  }
}
