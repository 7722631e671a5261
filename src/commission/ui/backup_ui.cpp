/*
 * Lets the user back up, restore and compare the device from a menu, and stores whether to offer a
 * backup before an upgrade. The entry points on the window thread ask their questions, store the
 * request under mu_, and call StartJob. StartJob opens a modal progress dialog, increments token_,
 * and sets the worker's run state. The worker then runs BackupJob or RestoreJob, which claim the
 * request through phase_, run DeviceJobs with JobGoesOn as the stop check, and post the outcome
 * back to the window. There, a token that no longer matches means the result is dropped. A cancel
 * ends the request at once if the job has not begun; otherwise it sets cancel_.
 */
#include "commission/ui/backup_ui.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QProgressDialog>

#include "common/ini_file.h"
#include "common/visible_text.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/ui/user_dialogs.h"
#include "device/ui/window_context.h"

namespace dalvo {

namespace {

const QString kSetup = QStringLiteral("SETUP");
const QString kOfferKey = QStringLiteral("OfferBackupBeforeUpgrade");

// Setting.ini sits in the given folder; the callers pass the settings folder.
QString SettingsFile(const QString& baseDir) { return QDir(baseDir).filePath(QStringLiteral("Setting.ini")); }

// A file name from the device's strings: letters, digits, '-' and '_' kept.
QString SafeNamePart(const QString& text) {
  QString out;
  for (QChar c : text) out += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : QChar(u'_');
  // Every other character becomes '_' and the result is cut to 40 characters, e.g. "AB 12/x" gives
  // "AB_12_x".
  return out.left(40);
}

}  // namespace

BackupUi::BackupUi(WindowContext& ctx, CmdListJobs& lists, std::function<CmdListRows()> rows,
                   std::function<void(const CmdListRows&)> showRows, std::function<QString()> baseDir,
                   std::function<QString()> settingsDir, QMenu* menu, QObject* parent)
    : QObject(parent),
      ctx_(ctx),
      jobs_(*ctx.link, lists),
      rows_(std::move(rows)),
      showRows_(std::move(showRows)),
      baseDir_(std::move(baseDir)),
      settingsDir_(std::move(settingsDir)) {
  QAction* backUp = menu->addAction(tr("Back up device..."));
  backUp->setObjectName(QStringLiteral("backupAction"));
  connect(backUp, &QAction::triggered, this, &BackupUi::OnBackUpDevice);
  QAction* restore = menu->addAction(tr("Restore device..."));
  restore->setObjectName(QStringLiteral("restoreAction"));
  connect(restore, &QAction::triggered, this, &BackupUi::OnRestoreDevice);
  offerAction_ = menu->addAction(tr("Offer a backup before a firmware upgrade"));
  offerAction_->setObjectName(QStringLiteral("offerBackupAction"));
  offerAction_->setCheckable(true);
  // The choice kept in Setting.ini (in the window's settings folder). The check mark
  // is the choice from here on; toggling it writes the file.
  offerAction_->setChecked(
      IniFile::Load(SettingsFile(settingsDir_())).Get(kSetup, kOfferKey).trimmed() != QLatin1String("0"));
  connect(offerAction_, &QAction::toggled, this, &BackupUi::OnOfferBeforeUpgradeToggled);
  menu->addSeparator();

  // These bind the worker's run states to the two jobs; StartJob's SetRunState is what starts one
  // of them.
  ctx_.worker->SetJob(kRunBackup, [this] { return BackupJob(); });
  ctx_.worker->SetJob(kRunRestore, [this] { return RestoreJob(); });
}

BackupUi::~BackupUi() = default;

QString BackupUi::UpgradeQuestionText() {
  return tr("Back up the device's settings and command lines before the firmware upgrade?");
}

QString BackupUi::FactoryResetQuestionText() {
  return tr("Back up the device's settings and command lines before the factory reset?");
}

bool BackupUi::offerBeforeUpgrade() const { return offerAction_->isChecked(); }

void BackupUi::OnOfferBeforeUpgradeToggled(bool on) {
  // A failed write keeps the choice for this run only.
  IniFile::SetInFile(SettingsFile(settingsDir_()), kSetup, kOfferKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// Returns false when the user declines, and then nothing is started. When it returns true, proceed
// runs only if the backup file was saved; a cancel, a failed read or a failed save never calls it.
bool BackupUi::OfferBackup(const QString& question, bool defaultYes, std::function<void()> proceed) {
  const bool yes = defaultYes ? ctx_.dialogs->AskYesNoDefaultYes(ctx_.window, question, StandardCaption())
                              : ctx_.dialogs->AskYesNo(ctx_.window, question, StandardCaption());
  if (!yes) return false;
  StartBackup([proceed = std::move(proceed)](bool saved) {
    if (saved) proceed();
  });
  return true;
}

void BackupUi::OnBackUpDevice() {
  StartBackup({});
}

void BackupUi::StartBackup(std::function<void(bool)> then) {
  // done captures then by reference and is only used on the early returns, before then is moved
  // into then_.
  auto done = [&then](bool saved) {
    if (then) then(saved);
  };
  if (!ctx_.BusyGuard()) return done(false);
  // Gives a name like "X_1-A_B.ini" for model "X 1" and serial "A/B"; the user may change it in
  // the dialog.
  const QString name = SafeNamePart(ctx_.link->modelName()) + u'-' + SafeNamePart(ctx_.link->serialNumber()) +
                       QStringLiteral(".ini");
  const QString path = ctx_.dialogs->GetSaveFileName(ctx_.window, tr("Back up device"),
                                                     QDir(baseDir_()).filePath(name),
                                                     tr("Device backup (*.ini)"));
  if (path.isEmpty()) return done(false);
  {
    // The remarks are taken from the window now, because the worker thread later reads remarks_
    // under mu_.
    std::lock_guard lock(mu_);
    remarks_ = rows_();
    path_ = path;
    then_ = std::move(then);
  }
  // One step per settings group (four) plus one per command line read.
  StartJob(kRunBackup, tr("Reading the device..."), 4 + kCmdLineCount);
}

void BackupUi::OnRestoreDevice() {
  if (!ctx_.BusyGuard()) return;
  const QString path = ctx_.dialogs->GetOpenFileName(ctx_.window, tr("Restore device"), baseDir_(),
                                                     tr("Device backup (*.ini)"));
  if (path.isEmpty()) return;
  commission::DeviceBackup backup;
  if (!LoadForRestore(ctx_, path, &backup)) return;
  StartRestore(backup, QDir::toNativeSeparators(path), RestoreKind::FromFile);
}

void BackupUi::WriteConfiguration(const commission::DeviceBackup& backup, const QString& name) {
  if (!ctx_.BusyGuard()) return;
  if (!AskIncomplete(ctx_, backup)) return;
  StartRestore(backup, name, RestoreKind::Configuration);
}

void BackupUi::CompareConfiguration(const commission::DeviceBackup& backup, const QString& name) {
  if (!ctx_.BusyGuard()) return;
  StartRestore(backup, name, RestoreKind::Compare);
}

void BackupUi::StartRestore(const commission::DeviceBackup& backup, const QString& name, RestoreKind kind) {
  const QString model = ctx_.link->modelName();
  // A comparison writes nothing, so it skips the model question.
  if (kind != RestoreKind::Compare && backup.identity.model.compare(model, Qt::CaseInsensitive) != 0) {
    const bool anyway = ctx_.dialogs->AskYesNo(
        ctx_.window,
        tr("The backup comes from a %1 (serial %2); this device is a %3. Its settings may not suit this model.\r\n"
           "Restore it anyway?")
            .arg(VisibleDeviceText(backup.identity.model), VisibleDeviceText(backup.identity.serial),
                 VisibleDeviceText(model)),
        StandardCaption());
    if (!anyway) return;
  }
  // The window then shows what the device holds: edits not yet saved go.
  if (ctx_.unsaved && ctx_.unsaved->AnyDirty() &&
      !ctx_.dialogs->AskReplaceCancel(
          ctx_.window,
          tr("After the restore the window shows what the device holds. That replaces these edits, which have not "
             "been saved, burnt or sent:\r\n%1")
              .arg(DescribeUnsaved(*ctx_.unsaved)),
          StandardCaption()))
    return;
  // Checked again after the questions have been answered, right before the request is stored.
  if (!ctx_.BusyGuard()) return;
  {
    std::lock_guard lock(mu_);
    backup_ = backup;
    path_ = name;
    restoreKind_ = kind;
  }
  // For a write this is only the starting range. The job's range callback can widen it to cover
  // the writes, and StepText treats the last 4 + kCmdLineCount steps as the read-back.
  StartJob(kRunRestore, kind == RestoreKind::Compare ? tr("Reading the device...") : tr("Writing the device..."),
           4 + kCmdLineCount);
}

bool BackupUi::LoadForRestore(WindowContext& ctx, const QString& path, commission::DeviceBackup* backup) {
  QString error;
  // The whole file is checked before anything goes to the device.
  if (!commission::LoadBackupFile(path, backup, &error)) {
    // A file that fails to load never reaches the device; the load error is shown with that
    // reassurance.
    ctx.dialogs->ShowMessage(ctx.window, error + tr("\r\nNothing was written to the device."), StandardCaption(),
                             UserDialogs::Icon::Error);
    return false;
  }
  return AskIncomplete(ctx, *backup);
}

bool BackupUi::AskIncomplete(WindowContext& ctx, const commission::DeviceBackup& backup) {
  // A backup with every line complete is accepted without a question.
  if (backup.incompleteLines.isEmpty()) return true;
  return ctx.dialogs->AskYesNo(
      ctx.window,
      tr("The backup names %1 as incomplete: the device it was made from sent only part of their "
         "commands, so the file holds only the commands that came whole.\r\nRestore these lines as they are in "
         "the file?")
          .arg(CommandLinesText(backup.incompleteLines)),
      StandardCaption());
}

QString BackupUi::StepText(bool restore, int position, int maximum) {
  const int groups = 4;
  const int read = groups + kCmdLineCount;   // the read at the end of each job
  const int readFrom = restore ? maximum - read : 0;
  // Position 0 or less has no step text; the label then shows only the title.
  if (position <= 0) return {};
  if (position <= readFrom) {
    // A restore's writing: the groups, then the lines that hold commands.
    const int lines = readFrom - groups;
    if (position <= groups) return tr("writing settings group %1 of %2").arg(position).arg(groups);
    return tr("writing command line %1 of %2 with commands").arg(position - groups).arg(lines);
  }
  const int p = position - readFrom;
  const QString step = p <= groups ? tr("settings group %1 of %2").arg(p).arg(groups)
                                   : tr("command line %1 of %2").arg(p - groups).arg(kCmdLineCount);
  return restore ? tr("reading back %1").arg(step) : tr("reading %1").arg(step);
}

void BackupUi::StartJob(uint8_t runState, const QString& title, int maximum) {
  jobTitle_ = title;
  restoring_ = runState == kRunRestore;
  progress_ = new QProgressDialog(title, tr("Cancel"), 0, maximum, ctx_.window);
  progress_->setObjectName(QStringLiteral("backupProgress"));
  progress_->setWindowTitle(StandardCaption());
  progress_->setWindowModality(Qt::WindowModal);
  progress_->setMinimumDuration(0);
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  progress_->setValue(0);
  // Each request gets a new token. Results posted by an earlier job carry an older token and are
  // dropped. The worker reads its copy, requestToken_, under mu_.
  ++token_;
  {
    std::lock_guard lock(mu_);
    requestToken_ = token_;
  }
  // cancel_ and phase_ are reset before the run state is set, because the worker may start the job
  // as soon as it sees that state.
  cancel_ = false;
  phase_ = kRequested;
  connect(progress_, &QProgressDialog::canceled, this, [this, runState] { OnCancel(runState); });
  ctx_.worker->SetRunState(runState);
}

void BackupUi::OnCancel(uint8_t runState) {
  int requested = kRequested;
  // Exactly one of OnCancel and BeginJob can move phase_ away from kRequested. Whichever wins
  // decides whether the job runs.
  if (!phase_.compare_exchange_strong(requested, kNone)) {
    // The job runs: it stops at its next step and reports.
    cancel_ = true;
    return;
  }
  // The worker has not begun the job (e.g. the device is away): it never will.
  ctx_.worker->CompareAndSetRunState(runState, kRunIdle);
  EndJob();
  if (runState == kRunBackup) {
    ctx_.SetStatus(CancelledBackupText());
    std::function<void(bool)> then;
    {
      std::lock_guard lock(mu_);
      // then_ is taken out under the lock so that the continuation runs at most once.
      then = std::exchange(then_, nullptr);
    }
    if (then) then(false);
  } else {
    ctx_.SetStatus(tr("The restore was cancelled before anything was written."));
  }
}

QString BackupUi::CancelledBackupText() { return tr("The backup was cancelled; no file was written."); }

bool BackupUi::BeginJob(uint64_t* token) {
  int requested = kRequested;
  // The token is read only after the claim succeeds, so a job that runs always has the token of
  // the request it serves.
  if (!phase_.compare_exchange_strong(requested, kRunning)) return false;   // cancelled before it began
  std::lock_guard lock(mu_);
  *token = requestToken_;
  return true;
}

bool BackupUi::JobGoesOn(uint8_t runState) const {
  // The job stops when the user cancelled or when the worker no longer allows this run state.
  return !cancel_.load() && ctx_.worker->JobMayContinue(runState);
}

void BackupUi::EndJob() {
  if (progress_) {
    // Disconnecting first keeps the dialog's close from reaching OnCancel through its canceled
    // signal.
    progress_->disconnect(this);
    progress_->close();
    progress_->deleteLater();
    progress_ = nullptr;
  }
}

commission::Progress BackupUi::JobProgress(bool withStatus) {
  commission::Progress p;
  p.range = [this](int m) {
    // These callbacks are called on the worker thread; every dialog change is posted to the window
    // thread, and progress_ may be gone by the time the post runs.
    ctx_.postToWindow([this, m] {
      if (progress_) progress_->setMaximum(m);
    });
  };
  p.position = [this](int position) {
    ctx_.postToWindow([this, position] {
      if (!progress_) return;
      const QString where = StepText(restoring_, position, progress_->maximum());
      progress_->setLabelText(where.isEmpty() ? jobTitle_ : jobTitle_ + u'\n' + where);
      // Last: a modal progress dialog handles events here, and the end of the
      // job may take it away.
      progress_->setValue(position);
    });
  };
  // Only a write passes status text through; backups and comparisons leave status empty.
  if (withStatus) p.status = [this](const QString& t) { ctx_.PostStatus(t); };
  return p;
}

int BackupUi::BackupJob() {
  uint64_t token = 0;
  // The request was cancelled before it began, so the run state is put back to idle and nothing is
  // read.
  if (!BeginJob(&token)) {
    ctx_.worker->CompareAndSetRunState(kRunBackup, kRunIdle);
    return DeviceWorker::kPauseDefault;
  }
  CmdListRows remarks;
  {
    std::lock_guard lock(mu_);
    remarks = remarks_;
  }
  commission::DeviceBackup backup;
  QString error;
  const bool ok = jobs_.ReadDevice(&backup, remarks, [this] { return JobGoesOn(kRunBackup); }, JobProgress(false),
                                   &error);
  // A failure counts as a cancel only when cancel_ was set; any other failure is reported with its
  // error.
  const bool cancelled = !ok && cancel_.load();
  // phase_ and the run state are cleared on the worker before the post, so a new request from the
  // window does not wait for the post to run.
  phase_ = kNone;
  ctx_.worker->CompareAndSetRunState(kRunBackup, kRunIdle);
  ctx_.postToWindow([this, token, ok, cancelled, backup, error] {
    if (token != token_) return;   // a job the window no longer waits for
    EndJob();
    QString path;
    std::function<void(bool)> then;
    {
      std::lock_guard lock(mu_);
      path = path_;
      then = std::exchange(then_, nullptr);
    }
    QString failure = error;
    bool saved = false;
    // saved is true only when the read succeeded and the file was written; a save error replaces
    // failure.
    if (ok) saved = commission::SaveBackupFile(path, backup, &failure);
    if (cancelled) {
      ctx_.SetStatus(CancelledBackupText());
    } else if (saved && !backup.incompleteLines.isEmpty()) {
      // Not a complete backup: say so, and which lines.
      const QString text =
          tr("The device was backed up to %1, but %2 came back incomplete: the device sent only "
             "part of their commands. The file holds the commands that came whole and names these lines; a restore "
             "asks before it writes them.")
              .arg(QDir::toNativeSeparators(path), CommandLinesText(backup.incompleteLines));
      ctx_.SetStatus(text);
      ctx_.dialogs->ShowMessage(ctx_.window, text, StandardCaption(), UserDialogs::Icon::Warning);
    } else if (saved) {
      ctx_.SetStatus(tr("The device was backed up to %1").arg(VisibleText(QDir::toNativeSeparators(path))));
    } else {
      ctx_.dialogs->ShowMessage(ctx_.window, tr("Backing up the device failed:\r\n%1").arg(failure),
                                StandardCaption(), UserDialogs::Icon::Error);
    }
    // The continuation runs after the status or message, and gets false on a cancel or any
    // failure.
    if (then) then(saved);
  });
  return DeviceWorker::kPauseDefault;
}

int BackupUi::RestoreJob() {
  uint64_t token = 0;
  if (!BeginJob(&token)) {
    ctx_.worker->CompareAndSetRunState(kRunRestore, kRunIdle);
    return DeviceWorker::kPauseDefault;
  }
  commission::DeviceBackup backup;
  RestoreKind kind = RestoreKind::FromFile;
  {
    std::lock_guard lock(mu_);
    backup = backup_;
    kind = restoreKind_;
  }
  QString error;
  QStringList differences;
  // A comparison only reads the device and compares; the write below never runs for it.
  if (kind == RestoreKind::Compare) {
    const bool ok = jobs_.VerifyDevice(backup, [this] { return JobGoesOn(kRunRestore); }, JobProgress(false),
                                       &differences, &error);
    const bool cancelled = !ok && cancel_.load();
    phase_ = kNone;
    ctx_.worker->CompareAndSetRunState(kRunRestore, kRunIdle);
    ctx_.postToWindow([this, token, ok, cancelled, error, differences] {
      if (token != token_) return;
      EndJob();
      ShowComparison(ok, cancelled, error, differences);
    });
    return DeviceWorker::kPauseDefault;
  }
  commission::DeviceBackup readBack;
  const bool ok = jobs_.WriteDevice(backup, [this] { return JobGoesOn(kRunRestore); }, JobProgress(true), &readBack,
                                    &differences, &error);
  const bool cancelled = !ok && cancel_.load();
  phase_ = kNone;
  ctx_.worker->CompareAndSetRunState(kRunRestore, kRunIdle);
  // Lines that came back only in part are shown as they were written.
  CmdListRows rows = readBack.rows;
  for (int n : readBack.incompleteLines) rows[static_cast<size_t>(n - 1)] = backup.rows[static_cast<size_t>(n - 1)];
  // The line numbers that could not be verified travel separately, so they can be reported after
  // the differences.
  ctx_.postToWindow([this, token, ok, cancelled, error, differences, rows, unverified = readBack.incompleteLines] {
    if (token != token_) return;
    EndJob();
    QString path;
    bool showResult = true;
    {
      std::lock_guard lock(mu_);
      path = VisibleText(path_);
      // Only a restore from a file replaces the rows in the window.
      showResult = restoreKind_ == RestoreKind::FromFile;
    }
    // A cancelled restore gets only a status line, because the device may already hold part of the
    // values.
    if (cancelled) {
      ctx_.SetStatus(tr("The restore from %1 was cancelled: the device may hold part of the file's values.")
                         .arg(path));
      return;
    }
    if (!ok) {
      ctx_.dialogs->ShowMessage(ctx_.window, tr("Restoring the device from %1 failed:\r\n%2").arg(path, error),
                                StandardCaption(), UserDialogs::Icon::Error);
      return;
    }
    // Written from the window's configuration: the window keeps showing it.
    if (showRows_ && showResult) showRows_(rows);
    if (differences.isEmpty() && unverified.isEmpty()) {
      ctx_.SetStatus(tr("The device was restored from %1 and read back: everything matches.").arg(path));
      return;
    }
    QStringList problems = differences;
    // Lines that could not be verified are added to the list after the value differences.
    if (!unverified.isEmpty()) problems << commission::UnverifiedLinesText(unverified);
    ctx_.SetStatus(differences.isEmpty()
                       ? tr("The device was restored from %1, but not all of it could be verified.").arg(path)
                       : tr("The device was restored from %1, but %2 values read back differ.")
                             .arg(path)
                             .arg(differences.size()));
    ctx_.dialogs->ShowMessage(
        ctx_.window,
        tr("The device was restored from %1, but what it gave back differs from the file:\r\n%2")
            .arg(path, problems.join(QStringLiteral("\r\n"))),
        StandardCaption(), UserDialogs::Icon::Warning);
  });
  return DeviceWorker::kPauseDefault;
}

void BackupUi::ShowComparison(bool ok, bool cancelled, const QString& error, const QStringList& differences) {
  QString name;
  {
    std::lock_guard lock(mu_);
    // The name is read when the result is shown, under the same lock the request was stored with.
    name = VisibleText(path_);
  }
  if (cancelled) {
    ctx_.SetStatus(tr("The comparison with %1 was cancelled.").arg(name));
    return;
  }
  if (!ok) {
    ctx_.dialogs->ShowMessage(ctx_.window, tr("Comparing the converter with %1 failed:\r\n%2").arg(name, error),
                              StandardCaption(), UserDialogs::Icon::Error);
    return;
  }
  // A full match is shown both in the status line and in a dialog.
  if (differences.isEmpty()) {
    const QString text = tr("The converter holds the configuration %1: everything matches.").arg(name);
    ctx_.SetStatus(text);
    ctx_.dialogs->ShowMessage(ctx_.window, text, StandardCaption(), UserDialogs::Icon::Information);
    return;
  }
  ctx_.SetStatus(tr("The converter differs from the configuration %1 in %2 values.").arg(name).arg(differences.size()));
  ctx_.dialogs->ShowMessage(ctx_.window,
                            tr("The converter differs from the configuration %1:\r\n%2")
                                .arg(name, differences.join(QStringLiteral("\r\n"))),
                            StandardCaption(), UserDialogs::Icon::Warning);
}

}  // namespace dalvo
