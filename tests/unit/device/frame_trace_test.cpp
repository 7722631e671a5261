// The frame trace of the link, against the emulated device in this process.
#include <gtest/gtest.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <sys/resource.h>
#endif

#include "common/pacing.h"
#include "device/device_link.h"
#include "device/frame.h"
#include "device/frame_trace.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace dalvo {
namespace {

using namespace std::chrono_literals;

// Time stamp (UTC, milliseconds), milliseconds since the start, then the rest.
const QRegularExpression kStamped(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z +\d+\.\d{3} (.*)$)"));

QStringList ReadLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The frame lines of a trace file without their time stamps; empty strings
// for lines that do not carry the stamps.
QStringList Bodies(const QString& path) {
  QStringList out;
  for (const QString& line : ReadLines(path)) {
    if (line.startsWith(u'#')) continue;
    const auto m = kStamped.match(line);
    out << (m.hasMatch() ? m.captured(1) : QString());
  }
  return out;
}

QString Hex(const uint8_t* b, int n) {
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b), n).toHex(' ').toUpper());
}

struct TraceFixture : ::testing::Test {
  Pacing pacing{0.05};
  std::shared_ptr<vdev::VirtualDevice> device = std::make_shared<vdev::VirtualDevice>();
  DeviceLink link{vdev::MakeInProcessTransport(device), pacing};
  QTemporaryDir dir;

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(link.FindDevice().opened);
  }
  QString File(const QString& name) const { return dir.filePath(name); }
  Reply ReadSerial(int attempts = 3) { return link.Request(CMD_READ_SERIAL, {}, attempts); }
  // Waits until the device's queued answer is due (it then waits to be read).
  bool WaitForDue() {
    const auto due = device->NextAnswerDue();
    if (!due) return false;
    std::this_thread::sleep_until(*due + 5ms);
    return true;
  }
};

TEST_F(TraceFixture, SettingsReadShowsRequestAndAnswerWithNamesAndBytes) {
  vdev::StoredState state = device->state();
  for (int i = 0; i < vdev::kSerialSize; ++i) state.serial[i] = static_cast<uint8_t>(0xC0 + i);
  device->SetState(state);

  const QString path = File("trace.txt");
  QString error;
  ASSERT_TRUE(link.StartTrace(path, &error)) << error.toStdString();
  EXPECT_TRUE(link.traceActive());
  EXPECT_EQ(link.tracePath(), path);
  const Reply reply = ReadSerial();
  ASSERT_TRUE(reply.valid());
  link.StopTrace();
  EXPECT_FALSE(link.traceActive());
  EXPECT_EQ(link.tracePath(), QString());
  ReadSerial();   // after the stop: not in the file

  const QStringList lines = ReadLines(path);
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines.first().startsWith(QLatin1String("# "))) << lines.first().toStdString();
  EXPECT_TRUE(lines.last().startsWith(QLatin1String("# frame trace ended "))) << lines.last().toStdString();
  const QStringList bodies = Bodies(path);
  ASSERT_EQ(bodies.size(), 2) << lines.join(u'\n').toStdString();
  // The request: command, length 0, and the checksum 0x1019 in frame bytes 62/63.
  EXPECT_EQ(bodies[0], QStringLiteral("-> CMD_READ_SERIAL 22 00 | 10 19"));
  // The answer: status 0, record size 28, the record, the checksum.
  QString record = Hex(state.serial.data(), vdev::kSerialSize);
  const uint8_t* frame = reply.frame();
  EXPECT_EQ(bodies[1], QStringLiteral("<- CMD_READ_SERIAL+0x80 A2 1E 00 1C %1 | %2").arg(record, Hex(frame + 62, 2)));
}

TEST_F(TraceFixture, FaultyTrafficIsVisible) {
  struct Case {
    const char* name;
    std::function<void(vdev::VirtualDevice&)> fault;
    std::vector<QRegularExpression> expected;   // the frame lines, in order
  };
  const QString request = QStringLiteral("-> CMD_READ_SERIAL 22 00 \\| 10 19");
  const Case cases[] = {
      {"no answer: nothing for the time-out",
       [](vdev::VirtualDevice& d) { d.DropNext(1); },
       {QRegularExpression("^" + request + "$")}},
      {"damaged checksum",
       [](vdev::VirtualDevice& d) { d.CorruptNext(1); },
       {QRegularExpression("^" + request + "$"),
        QRegularExpression(R"(^<- CMD_READ_SERIAL\+0x80 A2 1E( [0-9A-F]{2}){30} \| [0-9A-F]{2} [0-9A-F]{2} \(bad checksum\)$)")}},
      {"another command's answer",
       [](vdev::VirtualDevice& d) { d.WrongCodeNext(1); },
       {QRegularExpression("^" + request + "$"),
        QRegularExpression(R"(^<- (?!CMD_READ_SERIAL\+0x80 )\S+( [0-9A-F]{2})+ \| [0-9A-F]{2} [0-9A-F]{2}$)")}},
      {"short report, as it came",
       [](vdev::VirtualDevice& d) { d.ShortNext(12); },
       {QRegularExpression("^" + request + "$"),
        QRegularExpression(R"(^<- short report, 12 of 65 bytes: 00 A2 1E 00 1C( [0-9A-F]{2}){7}$)")}},
      {"device gone: the write fails",
       [](vdev::VirtualDevice& d) { d.Unplug(); },
       {QRegularExpression("^" + request + " \\(write failed\\)$")}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device->Replug();
    ASSERT_TRUE(link.FindDevice().opened);
    const QString path = File(QStringLiteral("fault%1.txt").arg(n++));
    ASSERT_TRUE(link.StartTrace(path, nullptr));
    c.fault(*device);
    ReadSerial(1);
    link.StopTrace();
    device->ClearFaults();
    const QStringList bodies = Bodies(path);
    ASSERT_EQ(bodies.size(), static_cast<qsizetype>(c.expected.size())) << bodies.join(u'\n').toStdString();
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_TRUE(c.expected[i].match(bodies[static_cast<qsizetype>(i)]).hasMatch())
          << bodies[static_cast<qsizetype>(i)].toStdString();
    }
  }
}

// An answer that comes after its request's read attempts is still waiting
// when the next request is made: it is dropped (and traced as stale) before
// that request is sent, so the request gets its own answer.
TEST_F(TraceFixture, LateAnswerIsDroppedBeforeTheNextRequest) {
  const QString path = File("stale.txt");
  ASSERT_TRUE(link.StartTrace(path, nullptr));
  device->LateNext(150);
  EXPECT_FALSE(ReadSerial(1).complete());   // 5 ms of reading: the answer is not there yet
  ASSERT_TRUE(WaitForDue());
  const Reply reply = link.Request(CMD_READ_SWITCH, {}, 3);
  EXPECT_TRUE(reply.valid());
  link.StopTrace();
  const QStringList bodies = Bodies(path);
  ASSERT_EQ(bodies.size(), 4) << bodies.join(u'\n').toStdString();
  EXPECT_TRUE(bodies[0].startsWith(QLatin1String("-> CMD_READ_SERIAL ")));
  EXPECT_TRUE(bodies[1].startsWith(QLatin1String("<- CMD_READ_SERIAL+0x80 ")) &&
              bodies[1].endsWith(QLatin1String(" (stale, dropped)")))
      << bodies[1].toStdString();
  EXPECT_TRUE(bodies[2].startsWith(QLatin1String("-> CMD_READ_SWITCH ")));
  EXPECT_TRUE(bodies[3].startsWith(QLatin1String("<- CMD_READ_SWITCH+0x80 ")));
}

TEST_F(TraceFixture, FileThatTakesNothingIsRefusedAtTheStart) {
#if !defined(__linux__)
  GTEST_SKIP() << "needs /dev/full";
#endif
  QString error;
  EXPECT_FALSE(link.StartTrace(QStringLiteral("/dev/full"), &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write the frame trace to /dev/full: "))) << error.toStdString();
  EXPECT_FALSE(link.traceActive());
}

#if defined(__linux__)
// A file that stops taking lines while the trace runs (a disk that fills up,
// here a file size limit): the trace stops, says why, and tells its listener.
TEST_F(TraceFixture, TraceStopsAndSaysSoWhenALineCannotBeWritten) {
  std::mutex mu;
  QStringList told;
  link.SetTraceFailureCallback([&](const QString& reason) {
    std::lock_guard lock(mu);
    told << reason;
  });
  const QString path = File("full.txt");
  ASSERT_TRUE(link.StartTrace(path, nullptr));
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size() + 300);   // room for a few lines
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  for (int i = 0; i < 20 && link.traceActive(); ++i) ReadSerial();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  link.SetTraceFailureCallback({});

  EXPECT_FALSE(link.traceActive());
  // The system's reason, and the sentence after it apart.
  EXPECT_EQ(link.traceFailure(),
            QStringLiteral("Cannot write the frame trace to %1: %2").arg(path, qt_error_string(EFBIG)));
  EXPECT_EQ(TraceStoppedText(link.traceFailure()), link.traceFailure() + QStringLiteral(". The frame trace was stopped."));
  ASSERT_EQ(told.size(), 1);
  EXPECT_EQ(told[0], link.traceFailure());
  EXPECT_TRUE(ReadSerial().valid());   // the link goes on without it
  // A new trace starts clean.
  ASSERT_TRUE(link.StartTrace(File("next.txt"), nullptr));
  EXPECT_TRUE(link.traceFailure().isEmpty());
  link.StopTrace();
}
#endif

// A length byte above 60 cannot be right: the whole frame goes into the line.
TEST(FrameTraceLine, UsedPartOrWholeFrame) {
  struct Case {
    uint8_t length;
    int bytesBeforeChecksum;
  };
  for (const Case c : {Case{0, 2}, Case{60, 62}, Case{61, 62}, Case{0xFF, 62}}) {
    SCOPED_TRACE(c.length);
    Report r{};
    for (int i = 1; i < kReportSize; ++i) r[i] = static_cast<uint8_t>(i);
    r[1] = ResponseCode(CMD_READ_MODE);
    r[2] = c.length;
    const QString line = FrameTrace::Describe(false, r, kReportSize);
    const QString expected = QStringLiteral("<- CMD_READ_MODE+0x80 %1 | 3F 40").arg(Hex(r.data() + 1, c.bytesBeforeChecksum));
    EXPECT_TRUE(line.startsWith(expected)) << line.toStdString();
  }
}

TEST_F(TraceFixture, FileThatCannotBeWrittenIsRefusedAndTheRunningTraceGoesOn) {
  const QString running = File("running.txt");
  ASSERT_TRUE(link.StartTrace(running, nullptr));
  for (const QString& bad : {File("missing/folder/trace.txt"), dir.path(), QString()}) {
    SCOPED_TRACE(bad.toStdString());
    QString error;
    EXPECT_FALSE(link.StartTrace(bad, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write the frame trace to %1: ").arg(QDir::toNativeSeparators(bad))))
        << error.toStdString();
    // A reason follows the path.
    EXPECT_GT(error.size(), QStringLiteral("Cannot write the frame trace to %1: ").arg(bad).size() + 3);
    EXPECT_TRUE(link.traceActive());
    EXPECT_EQ(link.tracePath(), running);
  }
  EXPECT_FALSE(QFile::exists(File("missing")));
  ReadSerial();
  link.StopTrace();
  EXPECT_EQ(Bodies(running).size(), 2);
}

TEST_F(TraceFixture, OptionWinsOverTheEnvironment) {
  struct Case {
    const char* option;
    const char* env;   // null: not set
    const char* expected;
  };
  const Case cases[] = {
      {"", nullptr, ""}, {"a.txt", nullptr, "a.txt"}, {"", "b.txt", "b.txt"}, {"a.txt", "b.txt", "a.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " / " + (c.env ? c.env : "(unset)"));
    if (c.env) {
      qputenv("DALVO_TRACE", c.env);
    } else {
      qunsetenv("DALVO_TRACE");
    }
    EXPECT_EQ(TracePathFromOption(QString::fromLatin1(c.option)), QString::fromLatin1(c.expected));
  }

  // The helper of the programs: nothing asked for, a file from the
  // environment, and one that cannot be written.
  qunsetenv("DALVO_TRACE");
  QString error;
  EXPECT_TRUE(StartTraceFromOptions(link, QString(), &error));
  EXPECT_FALSE(link.traceActive());
  qputenv("DALVO_TRACE", File("env.txt").toLocal8Bit());
  EXPECT_TRUE(StartTraceFromOptions(link, QString(), &error));
  EXPECT_EQ(link.tracePath(), File("env.txt"));
  link.StopTrace();
  EXPECT_FALSE(StartTraceFromOptions(link, File("no/such/trace.txt"), &error));
  EXPECT_TRUE(error.contains(QDir::toNativeSeparators(File("no/such/trace.txt")))) << error.toStdString();
  EXPECT_FALSE(link.traceActive());
  qunsetenv("DALVO_TRACE");
}

// The window starts and stops the trace while the worker exchanges frames:
// every file ends up with whole lines only, and no line is lost or torn.
TEST_F(TraceFixture, StartAndStopWhileAnotherThreadExchanges) {
  std::atomic<bool> stop{false};
  std::atomic<int> exchanges{0};
  std::thread worker([&] {
    while (!stop.load()) {
      ReadSerial(1);
      exchanges.fetch_add(1);
    }
  });
  constexpr int kRounds = 60;
  for (int i = 0; i < kRounds; ++i) {
    // Every other round replaces the running trace instead of stopping it.
    ASSERT_TRUE(link.StartTrace(File(QStringLiteral("t%1.txt").arg(i)), nullptr));
    EXPECT_TRUE(link.traceActive());
    const int seen = exchanges.load();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (exchanges.load() < seen + 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(link.tracePath(), File(QStringLiteral("t%1.txt").arg(i)));
    if (i % 2 == 1) link.StopTrace();
  }
  link.StopTrace();
  stop.store(true);
  worker.join();

  const QRegularExpression out(QStringLiteral(R"(^-> CMD_READ_SERIAL 22 00 \| 10 19$)"));
  const QRegularExpression in(QStringLiteral(R"(^<- CMD_READ_SERIAL\+0x80 A2 1E( [0-9A-F]{2}){30} \| [0-9A-F]{2} [0-9A-F]{2}$)"));
  int frames = 0;
  for (int i = 0; i < kRounds; ++i) {
    const QString path = File(QStringLiteral("t%1.txt").arg(i));
    SCOPED_TRACE(path.toStdString());
    const QStringList lines = ReadLines(path);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.last().startsWith(QLatin1String("# frame trace ended ")));   // closed
    for (const QString& body : Bodies(path)) {
      EXPECT_TRUE(out.match(body).hasMatch() || in.match(body).hasMatch()) << body.toStdString();
      ++frames;
    }
  }
  // Each round waited for two whole exchanges, so most files hold frames.
  EXPECT_GE(frames, kRounds * 2);
}

}  // namespace
}  // namespace dalvo
