/*
 * Runs one backup file into every converter of its model that is attached or plugged in, until the
 * user stops. The window side checks and loads the file, asks once, then Start suspends the device
 * search (collecting removed paths under mu_), builds the modeless dialog, bumps token_, sets
 * phase_ to kRequested and the run state to kRunEachRestore. The worker runs EachJob, registered
 * in the constructor, which takes the request by moving phase_ to kRunning and loops over
 * EachUnitRestore::Look. Every worker update is posted with its loop's token and dropped if a
 * newer loop began. OnStop ends a request the worker has not taken at once, otherwise sets
 * cancel_; either way Ended resumes the search.
 */
#include "commission/ui/each_unit_ui.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "commission/each_unit_restore.h"
#include "commission/ui/backup_ui.h"
#include "common/visible_text.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/ui/user_dialogs.h"
#include "device/ui/window_context.h"

namespace dalvo {

namespace {

// How often the loop looks at the bus for converters that arrived (ms, paced).
constexpr int kLookMs = 250;

// The loop's dialog: closing it (Escape, the title bar) is the Stop button
// while the loop runs, and closes it when the loop has ended.
class EachDialog : public QDialog {
 public:
  // running tells whether the loop is still on; stop is what Stop does while it is.
  EachDialog(QWidget* parent, std::function<bool()> running, std::function<void()> stop)
      : QDialog(parent), running_(std::move(running)), stop_(std::move(stop)) {}
  // While the loop runs, Escape or the title bar's close asks it to stop and leaves the dialog
  // open; once it has ended, they close the dialog normally.
  void reject() override {
    if (running_()) {
      stop_();
      return;
    }
    QDialog::reject();
  }

 private:
  std::function<bool()> running_;
  std::function<void()> stop_;
};

}  // namespace

EachUnitUi::EachUnitUi(WindowContext& ctx, CmdListJobs& lists, std::function<QString()> baseDir,
                       std::function<void(const QString&, std::function<void(const QString&)>)> suspendSearch,
                       std::function<void()> resumeSearch, QMenu* menu, QObject* parent)
    : QObject(parent),
      ctx_(ctx),
      lists_(lists),
      baseDir_(std::move(baseDir)),
      suspendSearch_(std::move(suspendSearch)),
      resumeSearch_(std::move(resumeSearch)) {
  // Beside "Restore device..." (before the backup offer's check mark, when the menu has it).
  auto* action = new QAction(tr("Restore each converter plugged in..."), menu);
  action->setObjectName(QStringLiteral("restoreEachAction"));
  // If the menu has no "offerBackupAction", insertAction gets a null "before" and Qt appends the
  // action at the end of the menu.
  menu->insertAction(menu->findChild<QAction*>(QStringLiteral("offerBackupAction")), action);
  connect(action, &QAction::triggered, this, &EachUnitUi::OnRestoreEach);
  // The worker calls EachJob whenever the run state is kRunEachRestore.
  ctx_.worker->SetJob(kRunEachRestore, [this] { return EachJob(); });
}

EachUnitUi::~EachUnitUi() = default;

QDialog* EachUnitUi::dialog() const { return dialog_; }

QStringList EachUnitUi::RowTexts(const commission::UnitOutcome& o) {
  return {o.time.toString(QStringLiteral("HH:mm:ss")), VisibleDeviceText(o.serial), VisibleDeviceText(o.model),
          commission::EachUnitRestore::ResultText(o)};
}

void EachUnitUi::OnRestoreEach() {
  // No converter needs to be open: the loop waits for them.
  if (ctx_.worker->runState() != kRunIdle || running()) {
    ctx_.Message(BusyText());
    return;
  }
  const QString path = ctx_.dialogs->GetOpenFileName(ctx_.window, tr("Restore each converter plugged in"),
                                                     baseDir_(), tr("Device backup (*.ini)"));
  if (path.isEmpty()) return;
  commission::DeviceBackup backup;
  if (!BackupUi::LoadForRestore(ctx_, path, &backup)) return;
  // Every unit of the model is overwritten, the one attached now too: asked once.
  const bool start = ctx_.dialogs->AskYesNo(
      ctx_.window,
      tr("Every %1 attached now, and each one plugged in from now on, is written from %2 and read back, until you "
         "stop. Converters of another model are skipped, and so is a unit already done.\r\nStart?")
          .arg(VisibleDeviceText(backup.identity.model), VisibleText(QDir::toNativeSeparators(path))),
      StandardCaption());
  if (!start) return;
  // Checked again after the question: a job may have started while the dialog was open.
  if (ctx_.worker->runState() != kRunIdle) {
    ctx_.Message(BusyText());
    return;
  }
  Start(backup, path);
}

void EachUnitUi::Start(const commission::DeviceBackup& backup, const QString& path) {
  // A new restore object per loop, so the summary counts only this loop's units.
  each_ = std::make_unique<commission::EachUnitRestore>(*ctx_.link, lists_, backup, false);
  {
    std::lock_guard lock(mu_);
    // Cleared before the search is suspended so no removal from an earlier loop reaches this one.
    removed_.clear();
  }
  // While suspended, each converter the search sees removed is queued for the worker, which drains
  // the queue before each look.
  suspendSearch_(tr("Restoring each converter plugged in (Device menu)."), [this](const QString& removedPath) {
    std::lock_guard lock(mu_);
    removed_ << removedPath;
  });
  BuildDialog(backup, path);
  // The token, cancel flag and phase are all set before the run state, so the worker sees them
  // when it first runs EachJob.
  ++token_;
  cancel_ = false;
  phase_ = kRequested;
  ctx_.SetStatus(state_->text());
  ctx_.worker->SetRunState(kRunEachRestore);
}

void EachUnitUi::BuildDialog(const commission::DeviceBackup& backup, const QString& path) {
  auto* d = new EachDialog(ctx_.window, [this] { return running(); }, [this] { OnStop(); });
  dialog_ = d;
  d->setObjectName(QStringLiteral("eachUnitDialog"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(tr("Restore each converter plugged in"));
  d->setWindowModality(Qt::WindowModal);
  // Only the dialog this pointer still names is forgotten, so a destroyed old dialog cannot clear
  // a newer loop's pointer.
  connect(d, &QObject::destroyed, this, [this, d] {
    if (dialog_ == d) dialog_ = nullptr;
  });

  auto* heading = new QLabel(tr("Backup: %1\nModel: %2 (made from serial number %3)")
                                 .arg(VisibleText(QDir::toNativeSeparators(path)),
                                      VisibleDeviceText(backup.identity.model),
                                      VisibleDeviceText(backup.identity.serial)),
                             d);
  heading->setObjectName(QStringLiteral("eachHeading"));
  heading->setTextInteractionFlags(Qt::TextSelectableByMouse);

  state_ = new QLabel(tr("Waiting for converters: plug one in."), d);
  state_->setObjectName(QStringLiteral("eachState"));
  // A label's name is its text (what a screen reader reads); what it is, is its description.
  state_->setAccessibleDescription(tr("Now"));
  progress_ = new QProgressBar(d);
  progress_->setObjectName(QStringLiteral("eachProgress"));
  progress_->setAccessibleName(tr("Progress of the unit being restored"));
  // A range of 0 to 1 at 0 shows an empty bar until the worker posts a unit's real range.
  progress_->setRange(0, 1);
  progress_->setValue(0);

  table_ = new QTableWidget(0, 4, d);
  table_->setObjectName(QStringLiteral("eachTable"));
  table_->setAccessibleName(tr("Units"));
  table_->setHorizontalHeaderLabels({tr("Time"), tr("Serial number"), tr("Model"), tr("Result")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

  summary_ = new QLabel(d);
  summary_->setObjectName(QStringLiteral("eachSummary"));
  summary_->setAccessibleDescription(tr("Summary"));
  ShowSummary({});

  stop_ = new QPushButton(tr("Stop"), d);
  stop_->setObjectName(QStringLiteral("eachStop"));
  // The same button stops the loop while it runs and, after Ended has renamed it Close, closes the
  // dialog.
  connect(stop_, &QPushButton::clicked, this, [this] {
    if (running()) {
      OnStop();
    } else if (dialog_) {
      dialog_->close();
    }
  });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(summary_, 1);
  buttons->addWidget(stop_);
  auto* layout = new QVBoxLayout(d);
  layout->addWidget(heading);
  layout->addWidget(state_);
  layout->addWidget(progress_);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);
  d->resize(640, 400);
  d->show();
  stop_->setFocus();
}

void EachUnitUi::AddRow(const commission::UnitOutcome& o) {
  if (!table_) return;
  const int row = table_->rowCount();
  table_->insertRow(row);
  const QStringList texts = RowTexts(o);
  // What the read-back showed different, or where the unit was, on the row:
  // its tool tip, and its description for the keyboard and screen readers.
  const QString more = o.differences.isEmpty() ? VisibleText(o.path) : o.differences.join(QLatin1Char('\n'));
  for (int c = 0; c < texts.size(); ++c) {
    auto* item = new QTableWidgetItem(texts[c]);
    item->setToolTip(more);
    item->setData(Qt::AccessibleDescriptionRole, more);
    table_->setItem(row, c, item);
  }
  table_->scrollToBottom();
}

void EachUnitUi::ShowSummary(const commission::EachSummary& summary) {
  if (summary_) summary_->setText(commission::EachUnitRestore::SummaryText(summary));
}

void EachUnitUi::OnStop() {
  int requested = kRequested;
  // Succeeds only while the worker has not yet taken the request; the worker's own exchange then
  // fails and it goes idle without looping.
  if (phase_.compare_exchange_strong(requested, kNone)) {
    // The worker has not taken the loop up: it never will.
    ctx_.worker->CompareAndSetRunState(kRunEachRestore, kRunIdle);
    Ended(each_->summary());
    return;
  }
  // Already ended: nothing to stop.
  if (phase_.load() == kNone) return;
  // The worker sees this through JobGoesOn at its next check; the button is disabled so it is not
  // pressed twice, and Ended enables it again.
  cancel_ = true;
  if (state_) state_->setText(tr("Stopping..."));
  if (stop_) stop_->setEnabled(false);
}

void EachUnitUi::Ended(const commission::EachSummary& summary) {
  // The device search goes back on before anything else, since the loop holds it suspended from
  // Start until here.
  resumeSearch_();
  const QString text = tr("Restore each converter plugged in: %1").arg(commission::EachUnitRestore::SummaryText(summary));
  ctx_.SetStatus(text);
  ShowSummary(summary);
  if (state_) state_->setText(tr("Stopped."));
  if (progress_) progress_->setValue(0);
  if (stop_) {
    stop_->setText(tr("Close"));
    stop_->setEnabled(true);
    stop_->setFocus();
  }
}

bool EachUnitUi::JobGoesOn() const {
  // Stops on the user's Stop, on a worker-wide stop request, or once anything has moved the run
  // state away from this loop.
  return !cancel_.load() && !ctx_.worker->stopRequested() && ctx_.worker->runState() == kRunEachRestore;
}

int EachUnitUi::EachJob() {
  int requested = kRequested;
  // Fails when OnStop has already set phase_ back to kNone; the worker then only resets the run
  // state and returns.
  if (!phase_.compare_exchange_strong(requested, kRunning)) {
    ctx_.worker->CompareAndSetRunState(kRunEachRestore, kRunIdle);
    return DeviceWorker::kPauseDefault;
  }
  const uint64_t token = token_.load();   // this loop's, written before the run state
  auto keepGoing = [this] { return JobGoesOn(); };
  // Every window update is tagged with this loop's token and dropped on the window thread if
  // token_ has moved on to a newer loop.
  auto post = [this, token](std::function<void()> fn) {
    ctx_.postToWindow([this, token, fn = std::move(fn)] {
      if (token == token_) fn();
    });
  };
  commission::Progress progress;
  progress.range = [post, this](int m) {
    post([this, m] {
      if (progress_) progress_->setRange(0, m);
    });
  };
  progress.position = [post, this](int p) {
    post([this, p] {
      if (progress_) progress_->setValue(p);
    });
  };
  auto onStart = [post, this](const HidInterfaceInfo& unit) {
    const QString text = tr("Restoring %1, serial number %2 (%3)...")
                             .arg(VisibleDeviceText(unit.product), VisibleDeviceText(unit.serialNumber),
                                  VisibleText(unit.path));
    post([this, text] {
      if (state_) state_->setText(text);
      if (progress_) progress_->setValue(0);
    });
  };
  auto onUnit = [post, this](const commission::UnitOutcome& o) {
    // The summary is read on the worker now, so the window shows the counts as they were at this
    // unit.
    const commission::EachSummary summary = each_->summary();
    post([this, o, summary] {
      AddRow(o);
      ShowSummary(summary);
      if (state_ && running()) state_->setText(tr("Waiting for converters: plug one in."));
      if (progress_) progress_->setValue(0);
    });
  };
  while (keepGoing()) {
    QStringList removed;
    {
      std::lock_guard lock(mu_);
      // Swapping under the lock empties the shared queue at once, so the search callback can keep
      // adding while the worker handles these paths unlocked.
      removed.swap(removed_);
    }
    for (const QString& path : removed) each_->Removed(path);
    // Removals are passed on before the look, so a unit unplugged and plugged in again is seen
    // anew.
    each_->Look(keepGoing, progress, onStart, onUnit);
    // Paces the looks at the bus with kLookMs, 250 ms, between them.
    ctx_.worker->PauseWhile(kRunEachRestore, kLookMs);
  }
  const commission::EachSummary summary = each_->summary();
  // phase_ goes to kNone before the run state goes idle, so a Stop pressed now finds nothing to
  // stop instead of ending the loop a second time.
  phase_ = kNone;
  ctx_.worker->CompareAndSetRunState(kRunEachRestore, kRunIdle);
  // Ended runs on the window thread, and only if no newer loop has begun.
  post([this, summary] { Ended(summary); });
  return DeviceWorker::kPauseDefault;
}

}  // namespace dalvo
