/*
 * A status bar that shows a log field's latest text on one line, stamped with the time and
 * coloured by whether it reads as success or failure, and passes that text and the device field's
 * text to an Announcer. It also shows one job at a time: BeginJob shows the progress bar and
 * Cancel button and enables Escape, JobStep moves the bar, and EndJob hides them again. Cancel and
 * Escape run the callback given to BeginJob.
 */
#include "app/status_line.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTime>

#include "device/ui/announcer.h"

namespace dalvo {

StatusLine::StatusLine(QPlainTextEdit* field, QWidget* window, QPlainTextEdit* deviceField)
    : QStatusBar(window), field_(field) {
  setObjectName(QStringLiteral("statusLine"));
  setSizeGripEnabled(false);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("statusLineText"));
  text_->setAccessibleDescription(tr("Latest status"));
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  addWidget(text_, 1);
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("statusLineNote"));
  note_->setAccessibleDescription(tr("Note"));
  note_->hide();
  addPermanentWidget(note_);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("jobProgress"));
  progress_->setAccessibleDescription(tr("Job progress"));
  progress_->setMinimumWidth(220);
  progress_->setTextVisible(true);
  progress_->hide();
  addPermanentWidget(progress_);
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("jobCancel"));
  cancel_->setAccessibleName(cancel_->text());
  cancel_->setAutoDefault(false);
  cancel_->hide();
  addPermanentWidget(cancel_);
  connect(cancel_, &QPushButton::clicked, this, &StatusLine::Cancel);
  // Escape is bound to the whole window but stays disabled except while a job runs.
  escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  escape_->setContext(Qt::WindowShortcut);
  escape_->setEnabled(false);
  connect(escape_, &QShortcut::activated, this, &StatusLine::Cancel);
  announcer_ = new Announcer(this);
  // Each edit re-shows the field's whole text, so the line follows the field's latest content.
  if (field_) connect(field_, &QPlainTextEdit::textChanged, this, [this] { ShowStatus(field_->toPlainText()); });
  if (deviceField)
    connect(deviceField, &QPlainTextEdit::textChanged, this,
            [this, deviceField] { Announce(deviceField->toPlainText()); });
}

// Failure is tested first, so a text with both kinds, such as "completed with error", counts as a
// failure. The \b only guards the start of the English words, so "errors" and "failed" also match.
StatusLine::Kind StatusLine::KindOf(const QString& text) {
  // The texts of the tool, in English and in Chinese.
  static const QRegularExpression failure(
      QStringLiteral("\\b(fail|err|error|timeout|refused|differ|not found)|失败|错误|超时|拒绝|不同|未找到"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression success(QStringLiteral("\\b(success|completed|matches)|成功|完成"),
                                          QRegularExpression::CaseInsensitiveOption);
  if (failure.match(text).hasMatch()) return Kind::Failure;
  if (success.match(text).hasMatch()) return Kind::Success;
  return Kind::Info;
}

void StatusLine::ShowStatus(const QString& text) {
  const QString oneLine = text.simplified();
  // Blank text clears the line but leaves kind_ and the style sheet as they were, and is not
  // announced.
  if (oneLine.isEmpty()) {
    text_->clear();
    return;
  }
  kind_ = KindOf(oneLine);
  text_->setText(QStringLiteral("%1  %2").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), oneLine));
  QString colour;
  switch (kind_) {
    case Kind::Success: colour = QStringLiteral("color: #007a1f; font-weight: bold;"); break;
    case Kind::Failure: colour = QStringLiteral("color: #d00000; font-weight: bold;"); break;
    case Kind::Info: break;
  }
  // For Info the empty style sheet removes the colour of an earlier success or failure.
  text_->setStyleSheet(colour);
  Announce(oneLine);
}

QString StatusLine::shownText() const { return text_->text(); }
QString StatusLine::note() const { return note_->text(); }
// A job counts as running while its bar is shown, from BeginJob until EndJob.
bool StatusLine::jobRunning() const { return !progress_->isHidden(); }

void StatusLine::BeginJob(const QString& what, int maximum, std::function<void()> cancel) {
  what_ = what;
  onCancel_ = std::move(cancel);
  progress_->setRange(0, maximum);
  progress_->setValue(0);
  progress_->setFormat(what_);
  progress_->show();
  cancel_->setEnabled(true);
  cancel_->show();
  escape_->setEnabled(true);
}

void StatusLine::JobStep(int position, const QString& where) {
  // Positions past the maximum are clamped: with maximum 10, position 12 shows 10.
  progress_->setValue(std::min(position, progress_->maximum()));
  // With what "Reading" and where "block 3", the bar reads "Reading: block 3".
  progress_->setFormat(where.isEmpty() ? what_ : QStringLiteral("%1: %2").arg(what_, where));
}

void StatusLine::EndJob() {
  // Without the callback, a later Cancel or Escape does nothing.
  onCancel_ = nullptr;
  progress_->hide();
  cancel_->hide();
  escape_->setEnabled(false);
}

void StatusLine::Cancel() {
  if (!onCancel_) return;
  cancel_->setEnabled(false);   // once is enough; the job ends at its next step
  // The copy keeps the callback alive if calling it ends the job and clears onCancel_.
  const auto cancel = onCancel_;
  cancel();
}

void StatusLine::Announce(const QString& text) { announcer_->Announce(text); }

void StatusLine::SetNote(const QString& note) {
  note_->setText(note);
  note_->setStyleSheet(QStringLiteral("color: #b35c00;"));
  note_->setVisible(!note.isEmpty());
}

}  // namespace dalvo
