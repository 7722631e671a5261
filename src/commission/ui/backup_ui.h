#pragma once
// "Back up device..." and "Restore device..." of the Device menu: the whole
// device read into a backup file, or written from one, read back and compared.
// The device work runs on the worker (run states 11 and 12) behind a progress
// dialog with a Cancel button; the file is chosen, checked and saved on the
// window thread. Also offers a backup before a factory reset and before a
// firmware upgrade (the offer before an upgrade can be turned off in the menu;
// Setting.ini SETUP/OfferBackupBeforeUpgrade).
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "cmdlist/cmd_list.h"
#include "commission/device_jobs.h"

class QAction;
class QMenu;
class QProgressDialog;

namespace dalvo {

class CmdListJobs;
struct WindowContext;

class BackupUi : public QObject {
  Q_OBJECT
 public:
  // rows: the window's command list (its remarks go into a backup); showRows
  // shows what a restore left in the device (its lines and remarks, and the
  // settings groups read again); baseDir: where the file dialogs start;
  // settingsDir: the folder of Setting.ini.
  BackupUi(WindowContext& ctx, CmdListJobs& lists, std::function<CmdListRows()> rows,
           std::function<void(const CmdListRows&)> showRows, std::function<QString()> baseDir,
           std::function<QString()> settingsDir, QMenu* menu, QObject* parent = nullptr);
  ~BackupUi() override;

  // Asks whether to back up first (question text given); Yes: chooses a file,
  // backs up and calls proceed when the backup has been saved. Returns false
  // (and does nothing) on No, so the caller goes on at once.
  bool OfferBackup(const QString& question, bool defaultYes, std::function<void()> proceed);
  bool offerBeforeUpgrade() const;

  // Loads and checks a backup file chosen for a restore: an error message when
  // it does not check, and the question whether to write lines the file names
  // as incomplete. False when nothing is to be written.
  static bool LoadForRestore(WindowContext& ctx, const QString& path, commission::DeviceBackup* backup);

  // Where a backup (restore false) or a restore is at `position` of
  // `maximum`: "settings group 2 of 4", "command line 5 of 32".
  static QString StepText(bool restore, int position, int maximum);
  // The configuration open in the window (file mode), named `name`: written
  // into the converter as a restore does (model check, read-back, compare),
  // or compared with it (nothing written; the differences in a dialog). The
  // window keeps showing the configuration.
  void WriteConfiguration(const commission::DeviceBackup& backup, const QString& name);
  void CompareConfiguration(const commission::DeviceBackup& backup, const QString& name);

  static QString UpgradeQuestionText();
  static QString FactoryResetQuestionText();

 public slots:
  void OnBackUpDevice();
  void OnRestoreDevice();
  void OnOfferBeforeUpgradeToggled(bool on);

 private:
  // What the restore job does with backup_.
  enum class RestoreKind { FromFile, Configuration, Compare };
  // Asks about a backup of another model (not for a comparison) and starts
  // the job; name is shown in its texts.
  void StartRestore(const commission::DeviceBackup& backup, const QString& name, RestoreKind kind);
  // The question whether to write lines the backup names as incomplete.
  static bool AskIncomplete(WindowContext& ctx, const commission::DeviceBackup& backup);
  // Window side of a comparison's end.
  void ShowComparison(bool ok, bool cancelled, const QString& error, const QStringList& differences);
  // Backs up into a chosen file; then(true) once it is saved.
  void StartBackup(std::function<void(bool saved)> then);
  void StartJob(uint8_t runState, const QString& title, int maximum);
  void OnCancel(uint8_t runState);
  void EndJob();
  static QString CancelledBackupText();
  // Worker side: takes the request (false when it was cancelled before it
  // began) and its token; whether the job may go on; progress posted to the window.
  bool BeginJob(uint64_t* token);
  bool JobGoesOn(uint8_t runState) const;
  commission::Progress JobProgress(bool withStatus);
  int BackupJob();    // worker
  int RestoreJob();   // worker

  WindowContext& ctx_;
  commission::DeviceJobs jobs_;
  std::function<CmdListRows()> rows_;
  std::function<void(const CmdListRows&)> showRows_;
  std::function<QString()> baseDir_;
  std::function<QString()> settingsDir_;
  QAction* offerAction_ = nullptr;
  QProgressDialog* progress_ = nullptr;
  uint64_t token_ = 0;   // the request the window waits for (window thread)
  QString jobTitle_;     // what the progress dialog says above where the job is
  bool restoring_ = false;

  // A request's way: requested by the window, taken by the worker, or none.
  // Cancel before the worker took it ends it at once; after, cancel_ stops it.
  enum Phase { kNone, kRequested, kRunning };
  std::atomic<int> phase_{kNone};
  std::atomic<bool> cancel_{false};

  // Handed between the window and the worker (under mu_).
  std::mutex mu_;
  CmdListRows remarks_;
  commission::DeviceBackup backup_;   // read by the backup job / written by the restore job
  QString path_;
  RestoreKind restoreKind_ = RestoreKind::FromFile;
  std::function<void(bool)> then_;
  uint64_t requestToken_ = 0;
};

}  // namespace dalvo
