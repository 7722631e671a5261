#pragma once
// The device without a window: the link, its pacing, the hot-plug monitor, the
// worker with the command list's and the upgrade's jobs, for one command. The
// jobs report on the worker thread; the session hands their reports to the
// main thread, where the command waits in Qt's event loop.
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cmdlist/cmd_list.h"
#include "common/pacing.h"
#include "device/hid_transport.h"

namespace dalvo {
class CmdListJobs;
class DeviceLink;
class DeviceMonitor;
class DeviceWorker;
class LineSendJob;
class UpgradeJob;
}  // namespace dalvo

namespace dalvo::cli {

class Output;
class ProgressView;

// SIGINT (or SIGTERM): set by the signal handler, read by the waits and the
// jobs' checks. InterruptCount: how many came since the handler was installed
// (restore --each finishes the unit in work after the first).
bool Interrupted();
int InterruptCount();
void InstallInterruptHandler();

class Session : public QObject {
  Q_OBJECT
 public:
  // usbTransport: what stands for USB (null: hidapi).
  explicit Session(const Output& out, std::function<std::unique_ptr<HidTransport>()> usbTransport = {});
  ~Session() override;

  // Makes the transport the --device option names and opens the device it
  // picks (an empty option: the only converter on USB). While no converter (or
  // not the picked one) is there, it looks again for up to waitMs (a device
  // that restarts is off the bus for a moment). Returns kExitOk, or prints the
  // failure and returns its exit code.
  int Open(const QString& deviceOption, const QString& traceOption = QString(), int waitMs = 0);
  // The first half of Open: the transport, the link, the worker and the
  // monitor, and the wait for the virtual link's first connection attempt.
  int Prepare(const QString& deviceOption, const QString& traceOption = QString());

  DeviceLink& link() { return *link_; }
  DeviceWorker& worker() { return *worker_; }
  Pacing& pacing() { return pacing_; }
  CmdLineTable& table() { return table_; }
  CmdListJobs& lists() { return *lists_; }
  UpgradeJob& upgrade() { return *upgrade_; }
  LineSendJob& lineSend() { return *lineSend_; }

  // Where the jobs' status texts and progress go while a job runs (may be null).
  void setProgress(ProgressView* view) { progress_ = view; }
  // The status text the jobs reported last.
  QString lastStatus() const { return lastStatus_; }
  // Every status text reported since the job started.
  const QStringList& statuses() const { return statuses_; }
  // The records of the last completed read-back.
  std::optional<CmdLineRecords> readBack() const { return readBack_; }
  // How much of each line's command area the last read-back's answers carried.
  const AreaCoverage& readBackCoverage() const { return readBackCoverage_; }

  enum class JobEnd { Done, TimedOut, Interrupted, DeviceGone };
  // Sets the worker's run state and runs the event loop until the job of that
  // state has returned and the run state is idle again. stillWaiting (if set)
  // is asked on the way; returning false gives TimedOut (and the job is
  // cancelled like an interrupt). startTimeoutMs bounds the time until the job
  // is entered (the upgrade's hand-over waits for the loader).
  JobEnd RunWorkerJob(uint8_t runState, int startTimeoutMs, const std::function<bool()>& stillWaiting = {});

  // Runs the event loop until done() or timeoutMs (false) or an interrupt (false).
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

  // The trace stopped because a line could not be written: what the user is
  // told; empty while it runs (or none was asked for).
  QString traceStopped() const;

  // Why the virtual device could not be reached (empty when it was, or for USB).
  QString unreachable() const { return unreachable_; }

  // -v: the frames go to standard error too, as the trace writes them. Set
  // before Prepare or Open.
  void setVerbose(bool verbose) { verbose_ = verbose; }
  // Told on the main thread when an interface leaves the bus.
  void setRemovalListener(std::function<void(const QString& path)> listener) { removalListener_ = std::move(listener); }

  // The device left the bus after the upgrade's loader reported a good image
  // (it restarts into the new firmware, possibly before the job has ended).
  bool leftAfterGoodImage() const { return removalsAtGoodImage_ >= 0 && removals_ > removalsAtGoodImage_; }

 private:
  bool StartTrace(const QString& traceOption, QString* error);
  int FailSeveral(const std::vector<HidInterfaceInfo>& units);
  bool FindPickedSerial();
  // The one converter of the family with this serial number (none when there
  // is none, or several).
  std::optional<HidInterfaceInfo> OnlyUnitWithSerial(const QString& serial);
  void OnArrived(const QString& path);
  void OnRemoved(const QString& path);
  void OnUnreachable(const QString& path, const QString& problem);
  void Report(const std::function<void()>& fn);
  void CancelJob();

  const Output& out_;
  std::function<std::unique_ptr<HidTransport>()> usbTransport_;
  Pacing pacing_;
  std::unique_ptr<DeviceLink> link_;
  std::unique_ptr<DeviceWorker> worker_;
  std::unique_ptr<DeviceMonitor> monitor_;
  CmdLineTable table_;
  std::unique_ptr<CmdListJobs> lists_;
  std::unique_ptr<UpgradeJob> upgrade_;
  std::unique_ptr<LineSendJob> lineSend_;

  ProgressView* progress_ = nullptr;
  QString lastStatus_;
  QStringList statuses_;
  std::optional<CmdLineRecords> readBack_;
  AreaCoverage readBackCoverage_ = WholeAreaCoverage();
  QString picked_;             // the path --device gave (empty: any, or the virtual link)
  QString unreachable_;        // why the virtual device cannot be reached
  QString serial_;             // the opened device's serial number
  QString pickedSerial_;       // --device serial:NNNN (null otherwise): found by it after a return
  bool verbose_ = false;
  std::function<void(const QString&)> removalListener_;
  bool firstSearchEnded_ = false;
  int removals_ = 0;              // removals of the open device seen
  int removalsAtGoodImage_ = -1;  // removals_ when the loader reported a good image
  std::atomic<int> jobsEntered_{0};
  int jobsEnded_ = 0;          // main thread: jobs whose end has been reported
};

}  // namespace dalvo::cli
