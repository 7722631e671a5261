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
  // puts restored lines and remarks into it; baseDir: the start folder.
  BackupUi(WindowContext& ctx, CmdListJobs& lists, std::function<CmdListRows()> rows,
           std::function<void(const CmdListRows&)> showRows, std::function<QString()> baseDir, QMenu* menu,
           QObject* parent = nullptr);
  ~BackupUi() override;

  // Asks whether to back up first (question text given); Yes: chooses a file,
  // backs up and calls proceed when the backup has been saved. Returns false
  // (and does nothing) on No, so the caller goes on at once.
  bool OfferBackup(const QString& question, bool defaultYes, std::function<void()> proceed);
  bool offerBeforeUpgrade() const;

  static QString UpgradeQuestionText();
  static QString FactoryResetQuestionText();

 public slots:
  void OnBackUpDevice();
  void OnRestoreDevice();
  void OnOfferBeforeUpgradeToggled(bool on);

 private:
  // Backs up into a chosen file; then(true) once it is saved.
  void StartBackup(std::function<void(bool saved)> then);
  void StartJob(uint8_t runState, const QString& title, int maximum);
  void EndJob();
  int BackupJob();    // worker
  int RestoreJob();   // worker
  void Progress(int position);

  WindowContext& ctx_;
  commission::DeviceJobs jobs_;
  std::function<CmdListRows()> rows_;
  std::function<void(const CmdListRows&)> showRows_;
  std::function<QString()> baseDir_;
  QAction* offerAction_ = nullptr;
  QProgressDialog* progress_ = nullptr;

  // Handed between the window and the worker (under mu_).
  std::mutex mu_;
  CmdListRows remarks_;
  commission::DeviceBackup backup_;   // read by the backup job / written by the restore job
  QString path_;
  std::function<void(bool)> then_;
};

}  // namespace dalvo
