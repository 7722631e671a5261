// Start to visible window, and resident memory then, of the tool's window
// against a bare Qt window of the same size (one label in it): both started in
// turn (bare, tool, bare, tool, ...) with the probe of app/startup_probe.h, on
// the platform of the environment (scripts/start-bench.sh runs it under Xvfb).
// "Visible" is the first paint of the window once the window system has
// exposed it, after that paint has been flushed to the window system.
//
// The tool is started as its user starts it: against a virtual device
// (dalvo-virtual-device, started here; the README's first command), with its
// settings (Setting.ini) in a scratch folder that is its working folder and its
// home. Without a converter its start-up first shows "USB device not found!".
// The bare window takes the size the tool's window had in a first, uncounted
// start, so both fill a backing store of the same area.
//
// Prints the medians (and the fastest run) of each, the two ratios (tool /
// bare), and the machine's load (/proc/loadavg) before and after the runs:
// other work on the machine makes every process's fixed start costs grow, and
// the ratio with them. Then where the time goes: the median time from the
// start of the process to each step the programs mark (the probe's "mark"
// lines), and the time of each step.
//
//   start_bench [RUNS] [-- TOOL-ARGUMENTS...]   (arguments instead of --device)
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

struct Sample {
  double ms = 0;
  long rssKb = 0;
  QString size;   // of the window, "WxH"
  bool ok = false;
  std::vector<std::pair<QByteArray, double>> marks;   // step, ms from the start of the process
};

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Sample StartOnce(const QString& program, const QStringList& arguments, const QString& workDir) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DALVO_STARTUP_PROBE"), QStringLiteral("1"));
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(workDir);
  p.setProcessChannelMode(QProcess::SeparateChannels);
  Sample s;
  const long long startNs = NowNs();
  p.start(program, arguments);
  if (!p.waitForStarted(10000)) return s;
  // Mark lines, then the visible line.
  QByteArray out, visible;
  while (visible.isEmpty()) {
    const qsizetype end = out.indexOf('\n');
    if (end < 0) {
      if (!p.waitForReadyRead(20000)) break;
      out += p.readAllStandardOutput();
      continue;
    }
    const QByteArray line = out.left(end).trimmed();
    out.remove(0, end + 1);
    const QList<QByteArray> words = line.split(' ');
    if (words.value(0) == "visible") {
      s.ms = static_cast<double>(NowNs() - startNs) / 1e6;
      visible = line;
    } else if (words.value(0) == "mark" && words.size() == 3) {
      s.marks.emplace_back(words[1], static_cast<double>(words[2].toLongLong() - startNs) / 1e6);
    }
  }
  const QList<QByteArray> words = visible.split(' ');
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

// The load averages over 1, 5 and 15 minutes ("?" where the system has none).
QByteArray Load() {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (!f.open(QIODevice::ReadOnly)) return "?";
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.mid(0, 3).join(' ');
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

  // A scratch home that is also the working folder: Setting.ini goes there (in
  // the build tree the tool keeps it in its working folder, installed in
  // $XDG_CONFIG_HOME), nothing of the user's is read.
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
  const QByteArray loadBefore = Load();
  // One start of each that is not counted (disk cache, font cache, the tool's
  // first Setting.ini); it gives the tool's window size.
  const Sample first = StartOnce(tool, toolArgs, home.path());
  if (!first.ok) return 1;
  const QStringList sized{first.size};
  StartOnce(bare, sized, home.path());
  std::vector<double> ms[2], kb[2];   // bare window of the tool's size, tool
  std::map<QByteArray, std::vector<double>> marks[2];
  std::vector<QByteArray> order;        // the steps, in the order the tool marks them
  for (int i = 0; i < runs; ++i) {
    const Sample s[2] = {StartOnce(bare, sized, home.path()), StartOnce(tool, toolArgs, home.path())};
    for (int k = 0; k < 2; ++k) {
      if (!s[k].ok) return 1;
      if (s[k].size != first.size)
        std::fprintf(stderr, "note: a window of %s instead of %s\n", qPrintable(s[k].size), qPrintable(first.size));
      ms[k].push_back(s[k].ms);
      kb[k].push_back(static_cast<double>(s[k].rssKb));
      for (const auto& [name, at] : s[k].marks) {
        marks[k][name].push_back(at);
        if (k == 1 && std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
      }
    }
    device.readAllStandardOutput();   // its console, not read
  }
  const QByteArray loadAfter = Load();
  double m[2], fastest[2], r[2];
  for (int k = 0; k < 2; ++k) {
    m[k] = Median(ms[k]);
    fastest[k] = *std::min_element(ms[k].begin(), ms[k].end());
    r[k] = Median(kb[k]) / 1024;
  }
  std::printf("runs %d (in turn), platform %s, window %s (tool and bare window alike)\n", runs,
              qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default")).toUtf8().constData(),
              qPrintable(first.size));
  std::printf("load before %s\n", loadBefore.constData());
  std::printf("start to visible window: tool %.1f ms (fastest %.1f), bare window %.1f ms (fastest %.1f), ratio %.2f\n",
              m[1], fastest[1], m[0], fastest[0], m[1] / m[0]);
  std::printf("resident memory then:    tool %.1f MB, bare window %.1f MB, ratio %.2f\n", r[1], r[0], r[1] / r[0]);
  std::printf("load after  %s\n", loadAfter.constData());
  std::printf("where the time goes (median ms from the start of the process; step: since the step before):\n");
  std::printf("  %-12s %8s %8s %8s %8s\n", "step", "tool", "step", "bare", "step");
  double previous[2] = {0, 0};
  for (const QByteArray& name : order) {
    std::printf("  %-12s", name.constData());
    for (int k = 1; k >= 0; --k) {
      const auto it = marks[k].find(name);
      if (it == marks[k].end()) {
        std::printf(" %8s %8s", "-", "-");
        continue;
      }
      const double at = Median(it->second);
      std::printf(" %8.1f %8.1f", at, at - previous[k]);
      previous[k] = at;
    }
    std::printf("\n");
  }
  device.kill();
  device.waitForFinished();
  return 0;
}
