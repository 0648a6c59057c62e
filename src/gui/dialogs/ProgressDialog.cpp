/*
 * Shows a CTaskProgress in a window: a QTimer calls Poll every kPollMs on the main thread, and
 * Poll copies the title, text, bar position and count from the task's getters. Stop sends a stop
 * request once and disables itself. reject sends Escape and window closing to that same button, so
 * the window never closes itself; the task's end removes it.
 */
#include "gui/dialogs/ProgressDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/BackgroundTask.h"
#include "base/Language.h"
#include "gui/dialogs/DialogRunner.h"

namespace {
constexpr int kPollMs = 50;
}

CProgressDialog::CProgressDialog(QWidget* parent, const QString& title, CTaskProgress& progress,
                                 bool canStop)
    : QDialog(parent), m_progress(progress) {
  setObjectName(QStringLiteral("ProgressDialog"));
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  m_text = Named(new QLabel, QStringLiteral("ProgressText"));
  m_text->setMinimumWidth(420);
  m_text->setWordWrap(true);
  layout->addWidget(m_text);
  auto* row = new QHBoxLayout;
  m_bar = Named(new QProgressBar, QStringLiteral("ProgressBar"));
  m_bar->setRange(0, 0);  // busy until a total is known
  m_bar->setTextVisible(false);
  row->addWidget(m_bar, 1);
  m_count = Named(new QLabel, QStringLiteral("ProgressCount"));
  m_count->setMinimumWidth(140);
  m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(m_count);
  layout->addLayout(row);
  m_stop = Named(new QPushButton(Tr("&Stop", "&Arrêter")), QStringLiteral("Stop"));
  m_stop->setEnabled(canStop);
  // Disabled after one click, so the request is sent once and reject then does nothing.
  connect(m_stop, &QPushButton::clicked, this, [this] {
    m_progress.RequestStop();
    m_stop->setEnabled(false);
  });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_stop);
  layout->addLayout(buttons);
  m_poll.setInterval(kPollMs);
  connect(&m_poll, &QTimer::timeout, this, &CProgressDialog::Poll);
  m_poll.start();
  // Called once right away, so the first text shows without waiting a full interval.
  Poll();
}

void CProgressDialog::Poll() {
  const QString title = Q(m_progress.Title());
  // An empty title from the task keeps the one given at construction.
  if (!title.isEmpty() && title != windowTitle()) setWindowTitle(title);
  const QString text = Q(m_progress.Text());
  // Set only on change, so an unchanged text causes no relayout every 50 ms.
  if (text != m_text->text()) m_text->setText(text);
  const long long total = m_progress.Total();
  const long long done = m_progress.Done();
  if (total > 0) {
    // The bar counts in thousandths: an int range whatever the total.
    if (m_bar->maximum() != 1000) m_bar->setRange(0, 1000);
    // The product is taken in long long before dividing. For example, 3 done of 7 gives 3000 / 7 =
    // 428 thousandths.
    m_bar->setValue(static_cast<int>(done * 1000 / total));
    m_count->setText(QStringLiteral("%1 / %2").arg(done).arg(total));
  } else if (done > 0) {
    m_count->setText(QString::number(done));
  }
}

// When Stop is disabled (canStop false, or already pressed), Escape does nothing and the window
// waits for the task's end.
void CProgressDialog::reject() {
  if (m_stop->isEnabled()) m_stop->click();
}
