#pragma once
// Device > "Restore each converter plugged in...": one backup file restored
// and verified into every converter of its model attached now or plugged in
// later, until the person stops it. A window-modal dialog shows a running table
// of the units (time, serial number, model, result), the unit being restored
// with its progress, and the summary. The loop runs on the worker (run state
// 13); meanwhile the window's own device search is suspended, so the loop
// alone opens converters.
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "commission/device_backup.h"

class QDialog;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace dalvo {

class CmdListJobs;
struct WindowContext;

namespace commission {
class EachUnitRestore;
struct UnitOutcome;
struct EachSummary;
}  // namespace commission

class EachUnitUi : public QObject {
  Q_OBJECT
 public:
  // suspendSearch(infoText, onRemoved) / resumeSearch: the window's device
  // search out of the loop's way (DeviceUi::SuspendSearch and ResumeSearch).
  EachUnitUi(WindowContext& ctx, CmdListJobs& lists, std::function<QString()> baseDir,
             std::function<void(const QString&, std::function<void(const QString&)>)> suspendSearch,
             std::function<void()> resumeSearch, QMenu* menu, QObject* parent = nullptr);
  ~EachUnitUi() override;

  // The loop's dialog while it is shown (objectName eachUnitDialog), else null.
  QDialog* dialog() const;
  bool running() const { return phase_.load() != kNone; }

  // Column texts of the table, for one unit.
  static QStringList RowTexts(const commission::UnitOutcome& outcome);

 public slots:
  void OnRestoreEach();
  // The dialog's Stop button: the unit in the middle of its restore counts as failed.
  void OnStop();

 private:
  void Start(const commission::DeviceBackup& backup, const QString& path);
  void BuildDialog(const commission::DeviceBackup& backup, const QString& path);
  void AddRow(const commission::UnitOutcome& outcome);
  void ShowSummary(const commission::EachSummary& summary);
  void Ended(const commission::EachSummary& summary);
  int EachJob();   // worker
  bool JobGoesOn() const;

  WindowContext& ctx_;
  CmdListJobs& lists_;
  std::function<QString()> baseDir_;
  std::function<void(const QString&, std::function<void(const QString&)>)> suspendSearch_;
  std::function<void()> resumeSearch_;

  // The dialog (window thread).
  QDialog* dialog_ = nullptr;
  QLabel* state_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* summary_ = nullptr;
  QPushButton* stop_ = nullptr;

  // Requested by the window, taken by the worker, or none (as the backup jobs).
  enum Phase { kNone, kRequested, kRunning };
  std::atomic<int> phase_{kNone};
  std::atomic<bool> cancel_{false};
  std::atomic<uint64_t> token_{0};   // the loop the window waits for (read by the worker)

  // Made on the window thread before the loop is requested, used by the worker
  // only while the loop runs.
  std::unique_ptr<commission::EachUnitRestore> each_;
  std::mutex mu_;
  QStringList removed_;   // paths reported removed, for the loop's next look (under mu_)
};

}  // namespace dalvo
