// Timing program for the test window, with the real main window, its worker
// and the program's own pacing:
//  1. fader latency: from a fader change on the window thread to the start of
//     the write of its CMD_DMX_WRITE frame (in-process device);
//  2. CPU of the tool (this process: windows and worker) over 20 s with the
//     test window open in output mode and no fader moving, against the device
//     program over the virtual link (so the device's own CPU is not counted);
//     then the same with a 25 ms timer driving the window's display refresh
//     (OnTimer), as the window did before its display learnt to sleep at rest
//     in output mode. Target: at most 0.1 % of one core, as the main window at
//     rest.
#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <sys/resource.h>
#include <vector>

#include "app/dalvo_dlg.h"
#include "device/transports.h"
#include "device/ui/controls.h"
#include "device/ui/user_dialogs.h"
#include "testwin/ui/console_bars.h"
#include "testwin/ui/dialig_test.h"
#include "testwin/ui/test_window_ui.h"
#include "support/bench_support.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;
using Clock = std::chrono::steady_clock;

namespace {

using bench::Percentile;
using bench::StampingTransport;

// Answers nothing and shows nothing (no dialog is expected here).
class SilentDialogs : public UserDialogs {
 public:
  void ShowMessage(QWidget*, const QString& text, const QString&, Icon) override {
    std::printf("unexpected message: %s\n", qPrintable(text));
  }
  bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
  Unsaved AskSaveDiscardCancel(QWidget*, const QString&, const QString&) override { return Unsaved::Discard; }
  bool AskReplaceCancel(QWidget*, const QString&, const QString&) override { return true; }
  QString ChooseItem(QWidget*, const QString&, const QString&, const QStringList&, int, bool) override { return {}; }
  QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};


void Spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

CDialigTest* OpenTestWindow(CDalvoDlg& dlg) {
  dlg.state().serialFlags = 0x3E;   // output mode
  MustCtl<QPushButton>(&dlg, 1075)->click();
  auto* ui = dlg.findChild<TestWindowUi*>();
  return ui ? ui->testWindow() : nullptr;
}

void FaderLatency() {
  auto device = std::make_shared<vdev::VirtualDevice>();
  auto stamping = std::make_unique<StampingTransport>(vdev::MakeInProcessTransport(device), CMD_DMX_WRITE);
  StampingTransport* t = stamping.get();
  SilentDialogs dialogs;
  QTemporaryDir dir;
  DlgOptions o;
  o.transport = std::move(stamping);
  o.dialogs = &dialogs;
  o.baseDir = dir.path();
  CDalvoDlg dlg(std::move(o));
  dlg.Startup();
  CDialigTest* tw = OpenTestWindow(dlg);
  if (!dlg.link().deviceOpen() || !tw) {
    std::printf("fader latency: no device or no test window\n");
    return;
  }
  while (t->writes.load() < 9) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Spin(100);

  std::vector<double> us;
  for (int i = 0; i < 1000; ++i) {
    // The previous change is sent and its 20 ms pause is over: the worker sleeps.
    Spin(25);
    const int before = t->writes.load();
    const auto t0 = Clock::now();
    tw->fader(i % 8)->setValue(i % 256);
    while (t->writes.load() == before) std::this_thread::yield();
    const Clock::time_point t1{Clock::duration{t->lastWrite.load()}};
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  tw->reject();
  std::printf("fader change -> CMD_DMX_WRITE write started, %zu samples: median %.1f us, p99 %.1f us, max %.1f us\n",
              us.size(), Percentile(us, 0.5), Percentile(us, 0.99), *std::max_element(us.begin(), us.end()));
}

// User plus system CPU time of this process, in seconds.
double OwnCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return secs(u.ru_utime) + secs(u.ru_stime);
}

void OpenWindowCpu() {
  QProcess device;
  device.start(QStringLiteral(DALVO_VIRTUAL_DEVICE), {"--listen", "127.0.0.1:0"});
  if (!device.waitForStarted(10000) || !device.waitForReadyRead(10000)) {
    std::printf("CPU: the device program did not start\n");
    return;
  }
  const QString port = QString::fromLocal8Bit(device.readLine()).trimmed().section(':', -1);
  {
    SilentDialogs dialogs;
    QTemporaryDir dir;
    DlgOptions o;
    o.transport = MakeTcpTransport(QStringLiteral("127.0.0.1"), port.toUShort());
    o.dialogs = &dialogs;
    o.baseDir = dir.path();
    CDalvoDlg dlg(std::move(o));
    dlg.Startup();
    if (!dlg.link().deviceOpen()) {
      std::printf("CPU: no device\n");
      return;
    }
    auto measure = [&](const char* what) {
      const uint64_t passes = dlg.worker().passCount();
      const double a = OwnCpuSeconds();
      const auto t0 = Clock::now();
      Spin(20000);
      const double b = OwnCpuSeconds();
      const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
      std::printf("CPU of the tool %s over %.1f s: %.3f s CPU (%.3f %% of one core); worker passes: %llu; run state %d\n",
                  what, secs, b - a, 100.0 * (b - a) / secs,
                  static_cast<unsigned long long>(dlg.worker().passCount() - passes), int(dlg.worker().runState()));
    };
    Spin(2000);   // start-up and its settings read
    measure("idle, test window closed (for comparison)");
    CDialigTest* tw = OpenTestWindow(dlg);
    Spin(2000);   // the whole image is sent; nothing moves from here on
    measure("with the test window open (output mode, no fader moving)");
    {
      // The former behaviour: the display refresh every 25 ms whatever happens.
      QTimer always;
      always.setInterval(25);
      QObject::connect(&always, &QTimer::timeout, tw, &CDialigTest::OnTimer);
      always.start();
      measure("with the test window open, display refreshed every 25 ms (former behaviour)");
    }
    tw->reject();
  }
  device.kill();
  device.waitForFinished(5000);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // "latency" or "cpu" runs one part; no argument runs both.
  const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (only.isEmpty() || only == QLatin1String("latency")) FaderLatency();
  if (only.isEmpty() || only == QLatin1String("cpu")) OpenWindowCpu();
  return 0;
}
