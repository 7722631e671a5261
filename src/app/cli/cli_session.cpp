#include "app/cli/cli_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <limits>

#include "app/cli/cli_output.h"
#include "app/cli/device_selection.h"
#include "app/cli/exit_codes.h"
#include "cmdlist/cmd_list_jobs.h"
#include "cmdlist/line_send_job.h"
#include "common/app_paths.h"
#include "common/ini_file.h"
#include "device/device_link.h"
#include "device/frame_trace.h"
#include "device/device_monitor.h"
#include "device/device_worker.h"
#include "device/transports.h"
#include "device/device_texts.h"
#include "firmware/upgrade_job.h"

namespace dalvo::cli {

namespace {

std::atomic<int> interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void OnInterrupt(int) {
  interrupts.fetch_add(1);
#if defined(Q_OS_WIN)
  // Windows sets the handler back to the default before calling it: a second
  // Ctrl+C while the job is being cancelled would end the program at once.
  std::signal(SIGINT, OnInterrupt);
#endif
}

// How long the virtual link's first connection attempt may take before the
// device counts as missing (its own limits: 1 s to connect, 2 s for the identity).
constexpr int kFirstSearchMs = 10000;
// How long a cancelled job may take to end (it ends at its next check).
constexpr int kCancelMs = 10000;
constexpr int kTickMs = 20;
// How often a command that waits for a converter looks for it again.
constexpr int kLookAgainMs = 250;
// How long the report of an ended first search may take to come.
constexpr int kReportGraceMs = 1000;

}  // namespace

bool Interrupted() { return interrupts.load() > 0; }
int InterruptCount() { return interrupts.load(); }
void InstallInterruptHandler() {
  interrupts.store(0);   // each command starts uninterrupted
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
}

Session::Session(const Output& out, std::function<std::unique_ptr<HidTransport>()> usbTransport)
    : out_(out), usbTransport_(std::move(usbTransport)) {}

Session::~Session() {
  out_.SetSideFailure({});
  if (worker_) worker_->Stop();
  monitor_.reset();
}

void Session::Report(const std::function<void()>& fn) {
  QMetaObject::invokeMethod(this, fn, Qt::QueuedConnection);
}

bool Session::StartTrace(const QString& traceOption, QString* error) {
  if (!verbose_) return StartTraceFromOptions(*link_, traceOption, error);
  // -v: the frames on standard error, and in the trace file when one is asked for.
  std::unique_ptr<FrameTrace> trace = FrameTrace::Open(TracePathFromOption(traceOption), error, stderr);
  if (!trace) return false;
  link_->StartTrace(std::move(trace));
  return true;
}

int Session::Prepare(const QString& deviceOption, const QString& traceOption) {
  std::unique_ptr<HidTransport> transport;
  QString& picked = picked_;
  if (deviceOption.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) {
    QString error;
    transport = MakeTransportFromOption(deviceOption, &error);
    if (!transport) return out_.Fail(kExitUsage, QStringLiteral("--device %1: %2").arg(deviceOption, error));
    // The virtual link has one interface: its device is the one named.
  } else {
    transport = usbTransport_ ? usbTransport_() : MakeHidapiTransport();
    picked = deviceOption;
    pickedSerial_ = PickedSerial(deviceOption);
    if (!pickedSerial_.isNull() && pickedSerial_.isEmpty())
      return out_.Fail(kExitUsage, QStringLiteral("--device serial: needs the serial number (serial:0042)"));
  }
  link_ = std::make_unique<DeviceLink>(std::move(transport), pacing_);
  // The frame trace (--trace, else DALVO_TRACE), before the first frame.
  QString traceError;
  if (!StartTrace(traceOption, &traceError)) {
    return out_.Fail(kExitFile, QStringLiteral("%1: %2").arg(
                                    traceOption.isEmpty() ? QStringLiteral("DALVO_TRACE") : QStringLiteral("--trace"),
                                    traceError));
  }
  // A trace line that cannot be written later (a full disk) stops the trace;
  // the command then fails with a file error.
  out_.SetSideFailure([this] { return traceStopped(); });
  // The manufacturer the device must give, as the window reads it.
  // The same Setting.ini as the window's (common/app_paths.h).
  const IniFile ini = IniFile::Load(ResolveAppPaths().settingsFile());
  if (ini.Has(QStringLiteral("DEVICE"), QStringLiteral("VendorText")))
    link_->setVendorText(ini.Get(QStringLiteral("DEVICE"), QStringLiteral("VendorText")));

  worker_ = std::make_unique<DeviceWorker>(*link_, pacing_);
  lists_ = std::make_unique<CmdListJobs>(
      *link_, *worker_, table_,
      CmdListJobs::Reporter{[this](const QString& text) {
                              Report([this, text] {
                                lastStatus_ = text;
                                statuses_ << text;
                                if (progress_) progress_->Status(text);
                              });
                            },
                            [this](const CmdLineRecords& records, const AreaCoverage& coverage) {
                              Report([this, records, coverage] {
                                readBack_ = records;
                                readBackCoverage_ = coverage;
                              });
                            }});
  UpgradeJob::Reporter up;
  up.status = [this](const QString& text) {
    Report([this, text] {
      if (text == UpgradeJob::GoodImageText() || text == UpgradeJob::AutoRestartText()) removalsAtGoodImage_ = removals_;
      lastStatus_ = text;
      statuses_ << text;
      if (progress_) progress_->Status(text);
    });
  };
  up.progressRange = [this](int maximum) {
    Report([this, maximum] {
      if (progress_) progress_->Range(maximum);
    });
  };
  up.progressPos = [this](int position) {
    Report([this, position] {
      if (progress_) progress_->Position(position);
    });
  };
  upgrade_ = std::make_unique<UpgradeJob>(*link_, *worker_, std::move(up));
  lineSend_ = std::make_unique<LineSendJob>(*link_, *worker_, [this](const QString& text) {
    Report([this, text] {
      lastStatus_ = text;
      statuses_ << text;
    });
  });
  // Each job tells the main thread when it has returned; that report comes
  // after every report the job made.
  auto tracked = [this](std::function<int()> job) {
    return [this, job] {
      jobsEntered_.fetch_add(1);
      const int pause = job();
      Report([this] { ++jobsEnded_; });
      return pause;
    };
  };
  worker_->SetJob(kRunBurnList, tracked([this] { return lists_->BurnCmdList(); }));
  worker_->SetJob(kRunReadList, tracked([this] { return lists_->ReadCmdList(); }));
  worker_->SetJob(kRunUpgrade, tracked([this] { return upgrade_->RunUpgrade(); }));
  worker_->SetJob(kRunSendLine, tracked([this] { return lineSend_->Run(); }));

  monitor_ = std::make_unique<DeviceMonitor>(link_->transport());
  connect(monitor_.get(), &DeviceMonitor::deviceArrived, this, &Session::OnArrived);
  connect(monitor_.get(), &DeviceMonitor::deviceRemoved, this, &Session::OnRemoved);
  connect(monitor_.get(), &DeviceMonitor::deviceUnreachable, this, &Session::OnUnreachable);
  // Without notifications a command still works; only a device that leaves
  // and comes back (the upgrade) is not found again.
  monitor_->Start();
  // A first search that has already ended reported its end while the monitor
  // was set up (a device address found unreachable before anyone listened is
  // told at once): take that report now.
  QCoreApplication::sendPostedEvents();

  // The monitor listens before the transport is asked, so the end of a first
  // search that is pending here is reported.
  if (link_->transport().firstSearchPending()) {
    // Its end is reported (an arrival, or why the device cannot be reached)
    // just after the transport stops calling it pending.
    QElapsedTimer sinceEnd;
    WaitUntil(
        [this, &sinceEnd] {
          if (firstSearchEnded_) return true;
          if (link_->transport().firstSearchPending()) return false;
          if (!sinceEnd.isValid()) sinceEnd.start();
          return sinceEnd.elapsed() >= kReportGraceMs;
        },
        kFirstSearchMs);
  }
  if (Interrupted()) return out_.Fail(kExitInterrupted, QCoreApplication::translate("CommandLine", "Interrupted."));
  return kExitOk;
}

QString Session::traceStopped() const {
  const QString failure = link_ ? link_->traceFailure() : QString();
  return failure.isEmpty() ? QString() : TraceStoppedText(failure);
}

int Session::Open(const QString& deviceOption, const QString& traceOption, int waitMs) {
  if (const int code = Prepare(deviceOption, traceOption)) return code;
  const QString& picked = picked_;

  QElapsedTimer waited;
  waited.start();
  OpenOutcome o = OpenSelectedDevice(*link_, picked);
  for (bool told = false; (o.selection.kind == Selection::Kind::None || o.selection.kind == Selection::Kind::NotThere) &&
                          waited.elapsed() < waitMs && !Interrupted();) {
    if (!told) {
      out_.Note(QCoreApplication::translate("CommandLine", "No converter there yet; waiting up to %1 s for one (--wait).")
                    .arg((waitMs + 999) / 1000));
      told = true;
    }
    WaitUntil([] { return false; }, static_cast<int>(std::min<qint64>(kLookAgainMs, waitMs - waited.elapsed())));
    o = OpenSelectedDevice(*link_, picked);
  }
  if (Interrupted()) return out_.Fail(kExitInterrupted, QCoreApplication::translate("CommandLine", "Interrupted."));
  switch (o.selection.kind) {
    case Selection::Kind::None:
      if (!unreachable_.isEmpty()) return out_.Fail(kExitNoDevice, unreachable_);
      return out_.Fail(kExitNoDevice, NoDeviceText());
    case Selection::Kind::NotThere:
      if (!pickedSerial_.isNull())
        return out_.Fail(kExitNoDevice, QCoreApplication::translate("CommandLine", "No converter with the serial number %1 (dalvo-config list shows those present).").arg(VisibleDeviceText(pickedSerial_)));
      return out_.Fail(kExitNoDevice, QCoreApplication::translate("CommandLine", "No converter at %1 (dalvo-config list shows those present).").arg(picked));
    case Selection::Kind::Several:
      return FailSeveral(o.selection.candidates);
    case Selection::Kind::One:
      break;
  }
  if (!o.found.opened) {
    if (o.found.inaccessible) return out_.Fail(kExitNoAccess, InaccessibleDeviceHint(o.found.inaccessiblePath));
    // A converter of the family whose manufacturer is not the vendor's.
    return out_.Fail(kExitNoDevice, NoDeviceText());
  }
  serial_ = link_->serialNumber();
  out_.Step(QCoreApplication::translate("CommandLine", "Using the converter %1").arg(UnitText(o.selection.chosen)));
  worker_->Start();
  return kExitOk;
}

int Session::FailSeveral(const std::vector<HidInterfaceInfo>& units) {
  QStringList texts;
  QJsonArray devices, details;
  for (const HidInterfaceInfo& info : units) {
    texts << UnitText(info);
    devices.append(info.path);
    details.append(QJsonObject{{QStringLiteral("path"), info.path},
                               {QStringLiteral("serial"), info.serialNumber},
                               {QStringLiteral("model"), info.product}});
  }
  const QString text = pickedSerial_.isNull()
                           ? QCoreApplication::translate("CommandLine", "Several converters found; pick one with --device serial:NUMBER or a path: %1")
                           : QCoreApplication::translate("CommandLine", "Several converters have this serial number; pick one with --device and its path: %1");
  return out_.Fail(kExitSeveralDevices, text.arg(texts.join(QStringLiteral(", "))),
                   QJsonObject{{QStringLiteral("devices"), devices}, {QStringLiteral("units"), details}});
}

bool Session::FindPickedSerial() {
  const std::optional<HidInterfaceInfo> unit = OnlyUnitWithSerial(pickedSerial_);
  if (!unit) return false;
  link_->setPathFilter(unit->path);
  return link_->FindDevice().opened;
}

std::optional<HidInterfaceInfo> Session::OnlyUnitWithSerial(const QString& serial) {
  const Selection s = SelectDevice(link_->transport().Enumerate(), QStringLiteral("serial:") + serial);
  if (s.kind != Selection::Kind::One) return std::nullopt;
  return s.chosen;
}

void Session::OnArrived(const QString& path) {
  firstSearchEnded_ = true;
  if (!link_ || link_->deviceOpen() || serial_.isNull()) return;
  if (!pickedSerial_.isNull()) {
    // Picked by serial number: wherever it comes back, it is that unit.
    FindPickedSerial();
    worker_->Wake();
    return;
  }
  link_->FindDevice();
  if (!link_->deviceOpen() && !serial_.isEmpty()) {
    // A USB device that restarts (into its loader, or back) may come back
    // under another path: the one with the same serial number is ours.
    const std::optional<HidInterfaceInfo> same = OnlyUnitWithSerial(serial_);
    if (same && same->path.compare(path, Qt::CaseInsensitive) == 0) {
      link_->setPathFilter(same->path);
      link_->FindDevice();
    }
  }
  worker_->Wake();
}

void Session::OnRemoved(const QString& path) {
  if (link_ && link_->OnRemoved(path)) ++removals_;
  if (removalListener_) removalListener_(path);
}

void Session::OnUnreachable(const QString& path, const QString& problem) {
  firstSearchEnded_ = true;
  unreachable_ = problem.isEmpty() ? QString() : QCoreApplication::translate("CommandLine", "The device at %1 cannot be reached: %2.").arg(path, problem);
}

bool Session::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  bool result = false;
  auto check = [&] {
    if (done()) {
      result = true;
      return true;
    }
    return Interrupted() || clock.elapsed() >= timeoutMs;
  };
  if (check()) return result;
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(kTickMs);
  connect(&tick, &QTimer::timeout, &loop, [&] {
    if (check()) loop.quit();
  });
  tick.start();
  loop.exec();
  return result;
}

void Session::CancelJob() {
  // As the window's "Reset Device": every job ends at its next check.
  worker_->upgradeStep = kUpgradeNone;
  lists_->burnStep = 0;
  worker_->SetRunState(kRunIdle);
}

Session::JobEnd Session::RunWorkerJob(uint8_t runState, int startTimeoutMs, const std::function<bool()>& stillWaiting) {
  const int enteredBefore = jobsEntered_.load();
  const int endedBefore = jobsEnded_;
  statuses_.clear();
  lastStatus_.clear();
  removalsAtGoodImage_ = -1;
  worker_->SetRunState(runState);
  QElapsedTimer clock;
  clock.start();

  auto ended = [&] { return jobsEnded_ > endedBefore && worker_->runState() == kRunIdle; };
  JobEnd end = JobEnd::Done;
  WaitUntil(
      [&] {
        if (ended()) return true;
        const bool entered = jobsEntered_.load() > enteredBefore;
        if (!entered && clock.elapsed() >= startTimeoutMs) {
          end = link_->deviceOpen() ? JobEnd::TimedOut : JobEnd::DeviceGone;
          return true;
        }
        if (stillWaiting && !stillWaiting()) {
          end = JobEnd::TimedOut;
          return true;
        }
        return false;
      },
      std::numeric_limits<int>::max());
  if (Interrupted()) end = JobEnd::Interrupted;
  if (end == JobEnd::Done) return end;

  CancelJob();
  // A job that was entered ends at its next check; wait for it, so that its
  // last reports are in and nothing of it runs on.
  QElapsedTimer cancelClock;
  cancelClock.start();
  while (jobsEntered_.load() > enteredBefore && jobsEnded_ <= endedBefore && cancelClock.elapsed() < kCancelMs) {
    QEventLoop loop;
    QTimer::singleShot(kTickMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return end;
}

}  // namespace dalvo::cli
