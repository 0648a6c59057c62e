/*
 * Builds the advanced configuration dialog: three spin boxes in a grid, a factory-settings button,
 * and OK and Cancel. The model holds the three delays as text. ShowModel parses that text into the
 * boxes, and accept writes each box's clean text back, then lets the model validate it. When
 * validation fails, the dialog stays open and focus moves to the failing box. Each box's range
 * comes from its CAdvancedValue constant.
 */
#include "gui/dialogs/ConfigAdvancedDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/StateImages.h"
#include "gui/Tooltip.h"

namespace {

// objectName and accessibleName are the same string, so tests and screen readers find the box by
// the same name. The minimum width is about nine average characters.
QSpinBox* MakeSpin(const CAdvancedValue& value, const QString& name) {
  auto* spin = new QSpinBox;
  spin->setRange(value.range.minimum, value.range.maximum);
  spin->setObjectName(name);
  spin->setAccessibleName(name);
  spin->setMinimumWidth(spin->fontMetrics().averageCharWidth() * 9);
  return spin;
}

QPushButton* MakeButton(const QString& caption, const QString& name) {
  auto* button = new QPushButton(caption);
  // With auto-default off, Return goes to OK, which is the only default button.
  button->setAutoDefault(false);
  button->setObjectName(name);
  button->setAccessibleName(name);
  return button;
}

// A row: the caption before the value (its label the spin box's buddy), the unit after it.
void AddRow(QGridLayout* grid, int row, const QString& before, QSpinBox* spin, const QString& after,
            const QString& tooltip) {
  auto* label = new QLabel(before);
  label->setBuddy(spin);
  grid->addWidget(label, row, 0);
  grid->addWidget(spin, row, 1);
  grid->addWidget(new QLabel(after), row, 2);
  SetOperatorTooltip(spin, tooltip);
}

}  // namespace

CConfigAdvancedDialog::CConfigAdvancedDialog(std::unique_ptr<CConfigAdvancedDialogModel> model,
                                             QWidget* parent)
    : QDialog(parent), m_model(std::move(model)) {
  setWindowTitle(QString::fromUtf8("Configuration avancée"));
  setObjectName(QStringLiteral("Configuration avancée"));
  setWindowIcon(ProgramIcon());

  auto* grid = new QGridLayout;
  m_input = MakeSpin(kIgnoreInputMs, QStringLiteral("Ignore box detections at less than (ms)"));
  m_output = MakeSpin(kIgnoreOutputMs,
                      QStringLiteral("Do not send to Korvan detections at less than (ms)"));
  m_read = MakeSpin(kReadMs, QStringLiteral("Time to wait before checking for box input (ms)"));
  AddRow(grid, 0, QStringLiteral("&Ignore box\ndetections at less than"), m_input,
         QStringLiteral("ms from the previous one."),
         QStringLiteral("From 0 to 5000 ms (factory value: 50)"));
  AddRow(grid, 1,
         QStringLiteral("In direct connection,\n&do not send to Korvan detections at less than"),
         m_output, QStringLiteral("ms from the previous sent."),
         QStringLiteral("From 50 to 5000 ms (factory value: 300)"));
  AddRow(grid, 2, QStringLiteral("&Time to wait before checking for box input:"), m_read,
         QStringLiteral("ms"), QStringLiteral("From 1 to 20 ms (factory value: 1)"));

  m_factory = MakeButton(QStringLiteral("&Restore factory settings"),
                         QStringLiteral("Restore factory settings"));
  m_ok = MakeButton(QStringLiteral("OK"), QStringLiteral("OK"));
  m_cancel = MakeButton(QStringLiteral("Cancel"), QStringLiteral("Cancel"));
  m_ok->setAutoDefault(true);
  m_ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_factory);
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  // Factory restores the model's values and then re-reads them into the boxes; the dialog stays
  // open.
  connect(m_factory, &QPushButton::clicked, this, [this] {
    m_model->RestoreFactorySettings();
    ShowModel();
  });
  connect(m_ok, &QPushButton::clicked, this, &CConfigAdvancedDialog::accept);
  connect(m_cancel, &QPushButton::clicked, this, &CConfigAdvancedDialog::reject);
  // The model must already hold its values here; OpenAdvanced in the configuration dialog calls
  // Open before constructing this dialog.
  ShowModel();
}

void CConfigAdvancedDialog::ShowModel() {
  // toInt gives 0 for text that is not a number, and setValue clamps to the box's range. For
  // example, unparsable output text becomes 0, which a box with range 50 to 5000 shows as 50.
  m_input->setValue(QString::fromStdString(m_model->inputDeltaText).toInt());
  m_output->setValue(QString::fromStdString(m_model->outputDeltaText).toInt());
  m_read->setValue(QString::fromStdString(m_model->readDeltaText).toInt());
}

void CConfigAdvancedDialog::accept() {
  // cleanText drops any prefix, suffix and surrounding spaces, so the model checks only the
  // number.
  m_model->inputDeltaText = m_input->cleanText().toStdString();
  m_model->outputDeltaText = m_output->cleanText().toStdString();
  m_model->readDeltaText = m_read->cleanText().toStdString();
  if (m_model->Ok()) {
    QDialog::accept();
    return;
  }
  // kNone means the check failed without naming a field: the dialog stays open and focus does not
  // move.
  switch (m_model->FailedField()) {
    case CConfigAdvancedDialogModel::EField::kInputDelta:
      m_input->setFocus();
      break;
    case CConfigAdvancedDialogModel::EField::kOutputDelta:
      m_output->setFocus();
      break;
    case CConfigAdvancedDialogModel::EField::kReadDelta:
      m_read->setFocus();
      break;
    case CConfigAdvancedDialogModel::EField::kNone:
      break;
  }
}
