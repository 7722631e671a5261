// Start to visible window, and resident memory then, of the tool's window
// against a bare Qt window with one label: both started in turn (bare, tool,
// bare, tool, ...) with the probe of app/startup_probe.h, on the platform of
// the environment (scripts/start-bench.sh runs it under Xvfb). The tool works
// with a virtual device (dalvo-virtual-device, started here), as the README's
// first command starts it: without a converter its start-up first shows the
// message "USB device not found!". Prints the medians and the two ratios
// (tool / bare), and the same against a bare window of the tool's size (what
// the window's area costs: its backing store and the first fill of it).
//
//   start_bench [RUNS] [-- TOOL-ARGUMENTS...]   (arguments instead of --device)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Sample {
  double ms = 0;
  long rssKb = 0;
  QString size;   // of the window, "WxH"
  bool ok = false;
};

Sample StartOnce(const QString& program, const QStringList& arguments, const QString& workDir) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DALVO_STARTUP_PROBE"), QStringLiteral("1"));
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(workDir);
  p.setProcessChannelMode(QProcess::SeparateChannels);
  Sample s;
  QElapsedTimer t;
  t.start();
  p.start(program, arguments);
  if (!p.waitForStarted(10000)) return s;
  QByteArray out;
  while (!out.contains('\n')) {
    if (!p.waitForReadyRead(20000)) break;
    out += p.readAllStandardOutput();
  }
  s.ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  const QList<QByteArray> words = out.trimmed().split(' ');
  s.ok = words.value(0) == "visible";
  s.rssKb = words.value(1).toLong();
  s.size = QString::fromLatin1(words.value(2));
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished();
  }
  if (!s.ok) std::fprintf(stderr, "%s: no probe line (%s)\n", qPrintable(program), p.readAllStandardError().constData());
  return s;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  int runs = 20;
  QStringList toolArgs;
  if (const qsizetype dash = args.indexOf(QStringLiteral("--")); dash >= 0) {
    toolArgs = args.mid(dash + 1);
    args = args.mid(0, dash);
  }
  if (!args.isEmpty()) runs = std::max(1, args.first().toInt());

  // The tool runs as an installed program would on a first start: settings in
  // a fresh home, nothing beside it.
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());

  const QString bare = QStringLiteral(DALVO_BARE_WINDOW), tool = QStringLiteral(DALVO_TOOL);
  QProcess device;
  if (toolArgs.isEmpty()) {
    device.start(QStringLiteral(DALVO_VIRTUAL_DEVICE), {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    QByteArray line;
    while (device.waitForReadyRead(10000)) {
      line += device.readAllStandardOutput();
      if (line.contains('\n')) break;
    }
    const QByteArray prefix = "listening on ";
    if (!line.startsWith(prefix)) {
      std::fprintf(stderr, "the virtual device did not start: %s\n", line.constData());
      return 1;
    }
    toolArgs = QStringList{QStringLiteral("--device"),
                           QStringLiteral("tcp:") + QString::fromLatin1(line.mid(prefix.size()).trimmed())};
  }
  // One start of each that is not counted (disk cache, font cache); it gives
  // the tool's window size.
  StartOnce(bare, {}, home.path());
  const Sample first = StartOnce(tool, toolArgs, home.path());
  if (!first.ok) return 1;
  const QStringList sized{first.size};
  StartOnce(bare, sized, home.path());
  std::vector<double> ms[3], kb[3];   // bare, bare of the tool's size, tool
  for (int i = 0; i < runs; ++i) {
    const Sample s[3] = {StartOnce(bare, {}, home.path()), StartOnce(bare, sized, home.path()),
                         StartOnce(tool, toolArgs, home.path())};
    for (int k = 0; k < 3; ++k) {
      if (!s[k].ok) return 1;
      ms[k].push_back(s[k].ms);
      kb[k].push_back(static_cast<double>(s[k].rssKb));
    }
    device.readAllStandardOutput();   // its console, not read
  }
  double m[3], r[3];
  for (int k = 0; k < 3; ++k) {
    m[k] = Median(ms[k]);
    r[k] = Median(kb[k]) / 1024;
  }
  std::printf("runs %d (in turn), platform %s, tool window %s\n", runs,
              qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default")).toUtf8().constData(),
              qPrintable(first.size));
  std::printf("start to visible window: tool %.1f ms, bare window %.1f ms, ratio %.2f\n", m[2], m[0], m[2] / m[0]);
  std::printf("resident memory then:    tool %.1f MB, bare window %.1f MB, ratio %.2f\n", r[2], r[0], r[2] / r[0]);
  std::printf("against a bare window of the tool's size (%.1f ms, %.1f MB): ratios %.2f and %.2f\n", m[1], r[1],
              m[2] / m[1], r[2] / r[1]);
  device.kill();
  device.waitForFinished();
  return 0;
}
