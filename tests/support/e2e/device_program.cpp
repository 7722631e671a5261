/*
 * Runs the emulated device program as a child process and talks to it over its standard streams.
 * The constructor takes the listening address from the first output line. Console then writes one
 * command and takes back the next output line, or a new error from standard error. Collect moves
 * whatever the process wrote into out_ and err_, so every reader calls it first. RunConfig runs
 * the configuration program once under a chosen display setup.
 */
#include "device_program.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QThread>

namespace dalvo::e2e {

namespace {
// An empty variable counts as unset, so the built-in path is used.
QString FromEnv(const char* name, const char* fallback) {
  const QString v = qEnvironmentVariable(name);
  return v.isEmpty() ? QString::fromLocal8Bit(fallback) : v;
}
}  // namespace

QString VirtualDeviceProgram() { return FromEnv("DALVO_VIRTUAL_DEVICE", DALVO_VIRTUAL_DEVICE_PATH); }
QString ConfigProgram() { return FromEnv("DALVO_CONFIG", DALVO_CONFIG_PATH); }

DeviceProgram::DeviceProgram(const QStringList& extraArgs) {
  process_.setProgram(VirtualDeviceProgram());
  // Port 0 lets the system pick a free port; the real one comes back in the first output line.
  process_.setArguments(QStringList{"--listen", "127.0.0.1:0", "--trace"} + extraArgs);
  process_.start();
  if (!process_.waitForStarted(10000)) {
    error_ = QStringLiteral("cannot start %1: %2").arg(process_.program(), process_.errorString());
    return;
  }
  QDeadlineTimer deadline(15000);
  while (!out_.contains('\n') && !deadline.hasExpired() && process_.state() == QProcess::Running) {
    process_.waitForReadyRead(50);
    Collect();
  }
  const int nl = out_.indexOf('\n');
  const QString first = QString::fromLocal8Bit(out_.left(nl)).trimmed();
  // With no newline, nl is -1 and nothing is removed; the check below then records the error and
  // leaves port_ at 0, so started() is false.
  out_.remove(0, nl + 1);
  const QLatin1String prefix("listening on ");
  if (nl < 0 || !first.startsWith(prefix)) {
    error_ = QStringLiteral("unexpected first line \"%1\"; stderr: %2").arg(first, QString::fromLocal8Bit(err_));
    return;
  }
  address_ = first.mid(prefix.size());
  port_ = static_cast<quint16>(first.section(QLatin1Char(':'), -1).toUInt());
}

DeviceProgram::~DeviceProgram() { Stop(); }

QString DeviceProgram::deviceOption() const { return QStringLiteral("tcp:") + address_; }

void DeviceProgram::Collect() {
  out_.append(process_.readAllStandardOutput());
  err_.append(process_.readAllStandardError());
}

QString DeviceProgram::Console(const QString& line) {
  Collect();
  // Counted before writing, so an error already in the trace is not taken for this line's answer.
  const int errorsBefore = TraceCount(QStringLiteral("error: "));
  process_.write(line.toLocal8Bit() + '\n');
  QDeadlineTimer deadline(15000);
  while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
    Collect();
    const int nl = out_.indexOf('\n');
    if (nl >= 0) {
      const QString reply = QString::fromLocal8Bit(out_.left(nl)).trimmed();
      out_.remove(0, nl + 1);
      return reply;
    }
    // A refused line gives no stdout reply; the newest "error: " in standard error, up to its end
    // of line, is returned instead.
    if (TraceCount(QStringLiteral("error: ")) > errorsBefore) {
      const QString t = QString::fromLocal8Bit(err_);
      const int at = t.lastIndexOf(QLatin1String("error: "));
      return t.mid(at).section(QLatin1Char('\n'), 0, 0);
    }
    // Keep the calling thread's events going: the tool may live in this process.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    process_.waitForReadyRead(10);
  }
  return {};
}

QString DeviceProgram::Trace() {
  Collect();
  return QString::fromLocal8Bit(err_);
}

int DeviceProgram::TraceCount(const QString& needle) {
  Collect();
  return static_cast<int>(QString::fromLocal8Bit(err_).count(needle));
}

bool DeviceProgram::WaitForTrace(const QString& needle, int times, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    if (TraceCount(needle) >= times) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    process_.waitForReadyRead(10);
  }
  // One last check after the deadline, so output that came during the final wait still counts.
  return TraceCount(needle) >= times;
}

void DeviceProgram::Stop() {
  if (process_.state() == QProcess::NotRunning) return;
  // Closing standard input and asking it to terminate lets the program end itself; it is killed
  // only after 10 s.
  process_.closeWriteChannel();
  process_.terminate();
  if (!process_.waitForFinished(10000)) {
    process_.kill();
    process_.waitForFinished(10000);
  }
  Collect();
}

RunResult RunConfig(const QStringList& args, int timeoutMs, Display display) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (display == Display::Offscreen) {
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  } else {
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (display == Display::Unreachable) env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":237"));
  }
  p.setProcessEnvironment(env);
  p.start(ConfigProgram(), args);
  RunResult r;
  // A program that does not start returns the defaults: exit code -1, not finished, not crashed.
  if (!p.waitForStarted(10000)) return r;
  r.finished = p.waitForFinished(timeoutMs);
  if (!r.finished) {
    p.kill();
    p.waitForFinished(10000);
  }
  r.exitCode = p.exitCode();
  r.crashed = p.exitStatus() == QProcess::CrashExit;
  r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

}  // namespace dalvo::e2e
