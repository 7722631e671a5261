#pragma once
// Harness of the end-to-end tests: runs the dalvo-virtual-device program on a
// free loopback port, talks to its console, collects its trace, and runs the
// dalvo-config program.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace dalvo::e2e {

QString VirtualDeviceProgram();
QString ConfigProgram();

class DeviceProgram {
 public:
  // Starts the program with --listen 127.0.0.1:0 --trace and extra arguments
  // (a --listen among them takes the place of the first), and waits for its
  // "listening on" line.
  explicit DeviceProgram(const QStringList& extraArgs = {});
  ~DeviceProgram();
  DeviceProgram(const DeviceProgram&) = delete;
  DeviceProgram& operator=(const DeviceProgram&) = delete;

  bool started() const { return port_ != 0; }
  QString error() const { return error_; }
  quint16 port() const { return port_; }
  QString deviceOption() const;   // "tcp:" and the address it listens on, as printed

  // Sends one console line and waits for its answer: the reply line ("ok", or
  // what the command prints) or the one-line error. Returns the reply, or
  // "error: ..." for a refused line, or an empty text when nothing came.
  QString Console(const QString& line);

  // Everything the program wrote on standard error so far (its trace).
  QString Trace();
  // How often `needle` occurs in the trace.
  int TraceCount(const QString& needle);
  // Waits (bounded) until the trace holds `needle` at least `times` times.
  bool WaitForTrace(const QString& needle, int times = 1, int timeoutMs = 15000);

  void Stop();
  QProcess& process() { return process_; }

 private:
  void Collect();
  QProcess process_;
  QByteArray out_, err_;
  quint16 port_ = 0;
  QString address_;   // "HOST:PORT" as the program printed it
  QString error_;
};

struct RunResult {
  int exitCode = -1;
  bool finished = false;
  bool crashed = false;   // ended by a signal
  QString out, err;
};

// Offscreen: Qt's offscreen platform. None: the X11 platform with no display
// to reach, as over SSH without forwarding.
// None: no display at all; Unreachable: DISPLAY names one that is not there.
enum class Display { Offscreen, None, Unreachable };

// Runs dalvo-config with arguments and waits for it to end.
RunResult RunConfig(const QStringList& args, int timeoutMs = 30000, Display display = Display::Offscreen);

}  // namespace dalvo::e2e
