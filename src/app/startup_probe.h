#pragma once
// The start-time benchmark's probe (benchmarks/start): with the environment
// variable DALVO_STARTUP_PROBE set, a program prints "visible RSS_KB WxH" on
// standard output once its main window has been painted for the first time
// while the window system shows it (exposed), and that paint has been flushed,
// and ends. RSS_KB is the resident memory at that moment (0 where unknown), WxH
// the window's size. Before it come "mark NAME NS" lines, one for each step of
// the start the program marks (StartupMark) and for the first paint
// ("painting") and the visible window ("visible"): NS is the time of the
// step on the monotonic clock (std::chrono::steady_clock), the benchmark's own.
// Header only, so that the benchmark's bare window uses it without linking
// anything of the tool.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>

namespace dalvo {

namespace startup_probe {

inline bool On() { return !qEnvironmentVariableIsEmpty("DALVO_STARTUP_PROBE"); }

inline void Mark(const char* name) {
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
  std::printf("mark %s %lld\n", name, static_cast<long long>(ns.count()));
  std::fflush(stdout);
}

inline long ResidentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return 0;
}

class Probe : public QObject {
 public:
  explicit Probe(QWidget* window) : QObject(window), window_(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The first paint of the window or of a widget in it (its own area may be
    // covered by its children) once the window is exposed; a message box of
    // the start-up does not count.
    if (event->type() == QEvent::Paint && !seen_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_ && window_->windowHandle() &&
        window_->windowHandle()->isExposed()) {
      seen_ = true;
      Mark("painting");
      // After the paint of the whole window has been drawn and flushed to the
      // window system (the repaint that this paint belongs to ends first).
      QTimer::singleShot(0, this, [this] {
        Mark("visible");
        std::printf("visible %ld %dx%d\n", ResidentKb(), window_->width(), window_->height());
        std::fflush(stdout);
        // exit(), not quit() (that asks the windows, which may refuse), and
        // again from every loop that runs next.
        auto* again = new QTimer(this);
        connect(again, &QTimer::timeout, [] { QCoreApplication::exit(0); });
        again->start(0);
        QCoreApplication::exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* window_;
  bool seen_ = false;
};

}  // namespace startup_probe

// With DALVO_STARTUP_PROBE set, marks a step of the start (a single word).
inline void StartupMark(const char* name) {
  if (startup_probe::On()) startup_probe::Mark(name);
}

// Watches window for its first paint when DALVO_STARTUP_PROBE is set;
// otherwise does nothing. Returns whether the probe is on.
inline bool InstallStartupProbe(QWidget* window) {
  if (!startup_probe::On() || !QCoreApplication::instance()) return false;
  QCoreApplication::instance()->installEventFilter(new startup_probe::Probe(window));
  return true;
}

}  // namespace dalvo
