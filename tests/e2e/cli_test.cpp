// End to end: the commands of the real dalvo-config program (no window, no
// display) against the real dalvo-virtual-device program over the virtual link.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#endif
#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include "cmdlist/cmd_list_file.h"
#include "support/e2e/device_program.h"
#include "virtualdevice/state_file.h"

using namespace dalvo;
using dalvo::e2e::DeviceProgram;
using dalvo::e2e::RunResult;

namespace {

// Generous: the machine that runs the tests may be slow and busy.
constexpr int kRunMs = 120000;

RunResult Run(const QStringList& args) { return e2e::RunConfig(args, kRunMs, e2e::Display::None); }

QString Describe(const RunResult& r) {
  return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(r.exitCode).arg(r.out, r.err);
}

#define EXPECT_RUN(result, code)                                    \
  do {                                                              \
    QVERIFY2((result).finished, qPrintable(Describe(result)));      \
    QVERIFY2(!(result).crashed, qPrintable(Describe(result)));      \
    QVERIFY2((result).exitCode == (code), qPrintable(Describe(result))); \
  } while (0)

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(bytes);
  return path;
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

vdev::StoredState DeviceState(const QString& path) {
  vdev::StoredState s;
  QString error;
  if (!vdev::LoadStateFile(path, &s, &error)) qWarning("%s", qPrintable(error));
  return s;
}

uint32_t BaudRate(const vdev::StoredState& s) {
  return uint32_t(s.serial[4]) | uint32_t(s.serial[5]) << 8 | uint32_t(s.serial[6]) << 16 |
         uint32_t(s.serial[7]) << 24;
}

const QByteArray kList =
    "[CMD_LIST]\r\nCmdLine3=55 AA 01\r\nCheck3=1\r\nCmdTime3=300\r\nNote3=pump\r\n"
    "CmdLine17=01;02 03\r\nCheck17=0\r\nCmdTime17=20\r\n";

// Runs dalvo-config with `input` on its standard input.
RunResult RunWithInput(const QStringList& args, const QByteArray& input) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  p.setProcessEnvironment(env);
  p.start(e2e::ConfigProgram(), args);
  RunResult r;
  if (!p.waitForStarted(10000)) return r;
  p.write(input);
  p.closeWriteChannel();
  r.finished = p.waitForFinished(kRunMs);
  r.exitCode = p.exitCode();
  r.crashed = p.exitStatus() == QProcess::CrashExit;
  r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

// The next whole line the process writes on standard output (empty on time-out).
QString NextLine(QProcess& p, int timeoutMs = 60000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!p.canReadLine() && !deadline.hasExpired()) p.waitForReadyRead(50);
  return p.canReadLine() ? QString::fromLocal8Bit(p.readLine()).chopped(1) : QString();
}

quint16 ClosedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();   // closed again when probe goes
}

}  // namespace

class CommandLineTest : public QObject {
  Q_OBJECT
  QTemporaryDir files_;

 private slots:
  void initTestCase() {
    // The texts compared below are the English ones.
    qputenv("LANG", "C");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    QFile huge(files_.filePath("huge.ini"));   // 100 MB, not written out
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(100 * 1000 * 1000));
  }

  // Mistakes and missing devices, each with its exit code and its reason on
  // standard error; no display is needed for any of them.
  void failuresWithoutADevice_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outContains");
    QTest::addColumn<QString>("errContains");
    const QString closed = QStringLiteral("tcp:127.0.0.1:%1").arg(ClosedPort());
    QTest::newRow("help lists the commands and codes")
        << QStringList{"--help"} << 0 << "read-list LIST.ini" << "";
    QTest::newRow("command help") << QStringList{"restore", "--help"} << 0 << "--force" << "";
    // One meaning per letter: -V the version, -v verbose; -v alone, the older
    // spelling, still the version.
    QTest::newRow("-V") << QStringList{"-V"} << 0 << "dalvo-config 1." << "";
    QTest::newRow("-V with a command") << QStringList{"info", "-V"} << 0 << "dalvo-config 1." << "";
    QTest::newRow("-v alone") << QStringList{"-v"} << 0 << "dalvo-config 1." << "";
    QTest::newRow("-v with a command is verbose")
        << QStringList{"-v", "info", "--device", closed, "--wait", "0"} << 3 << "" << "cannot be reached";
    // The usage line names the program, not the path it was started by.
    QTest::newRow("usage names the program") << QStringList{"--help"} << 0 << "Usage: dalvo-config [options]\n" << "";
    QTest::newRow("help COMMAND") << QStringList{"help", "verify"} << 0 << "Usage: dalvo-config verify [options] FILE" << "";
    QTest::newRow("help lists the new options") << QStringList{"--help"} << 0 << "-q, --quiet" << "";
    QTest::newRow("restore help names --each") << QStringList{"help", "restore"} << 0 << "--dry-run" << "";
    QTest::newRow("help of no command") << QStringList{"help", "frobnicate"} << 2 << "" << "unknown command 'frobnicate'";
    QTest::newRow("quiet and verbose") << QStringList{"list", "-q", "-v"} << 2 << "" << "--quiet and --verbose";
    QTest::newRow("dry run and each") << QStringList{"restore", "x.ini", "--dry-run", "--each"} << 2 << "" << "--each";
    // An unset variable in a script ("--device $DEV") picks no converter at all.
    QTest::newRow("empty device") << QStringList{"factory-reset", "--yes", "--device", ""} << 2 << ""
                                  << "--device needs a value";
    QTest::newRow("empty device, = form") << QStringList{"info", "--device="} << 2 << "" << "--device needs a value";
    QTest::newRow("empty device, window") << QStringList{"--device", ""} << 2 << "" << "--device needs a value";
    QTest::newRow("serial without number") << QStringList{"info", "--device", "serial:"} << 2 << "" << "serial:0042";
    QTest::newRow("serial not there")
        << QStringList{"info", "--device", "serial:no-such-unit", "--wait", "0"} << 3 << "" << "serial number no-such-unit";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "" << "unknown command 'frobnicate'";
    QTest::newRow("unknown option") << QStringList{"list", "--frob"} << 2 << "" << "frob";
    QTest::newRow("missing argument") << QStringList{"read"} << 2 << "" << "missing argument";
    QTest::newRow("extra argument") << QStringList{"reset", "now"} << 2 << "" << "'now'";
    QTest::newRow("unknown group") << QStringList{"read", "colour"} << 2 << "" << "colour";
    QTest::newRow("factory reset without --yes")
        << QStringList{"factory-reset", "--device", closed} << 2 << "" << "dalvo-config backup FILE";
    QTest::newRow("unreadable settings file")
        << QStringList{"write", "serial", "/nonexistent/s.ini", "--device", closed} << 8 << "" << "s.ini";
    QTest::newRow("unreadable list file")
        << QStringList{"burn", "/nonexistent/l.ini", "--device", closed} << 8 << "" << "l.ini";
    QTest::newRow("missing image") << QStringList{"upgrade", "/nonexistent/Lum-Ser.kro"} << 8 << "" << "Read File Err";
    QTest::newRow("restore from a 100 MB file")
        << QStringList{"restore", files_.filePath("huge.ini"), "--device", closed} << 8 << ""
        << "huge.ini is too large for a device backup (100000000 bytes";
#if defined(Q_OS_UNIX)
    // Refused before a byte is read (a device file would be read without end).
    QTest::newRow("restore from a device file")
        << QStringList{"restore", "/dev/zero", "--device", closed} << 8 << "" << "/dev/zero is not a regular file";
    QTest::newRow("write a group from a device file")
        << QStringList{"write", "serial", "/dev/zero", "--device", closed} << 8 << "" << "/dev/zero";
    QTest::newRow("burn a device file") << QStringList{"burn", "/dev/zero", "--device", closed} << 8 << ""
                                        << "dalvo-config: /dev/zero is not a regular file";
    QTest::newRow("upgrade from a device file") << QStringList{"upgrade", "/dev/zero"} << 8 << "" << "/dev/zero";
#endif
    QTest::newRow("nobody at the address")
        << QStringList{"info", "--device", closed, "--wait", "0"} << 3 << "" << "cannot be reached";
    QTest::newRow("json error object")
        << QStringList{"info", "--json", "--device", closed, "--wait", "0"} << 3 << "\"error\":\"no-device\"" << "";
    QTest::newRow("picked path not there")
        << QStringList{"info", "--device", "/dev/no-such-hidraw", "--wait", "0"} << 3 << "" << "/dev/no-such-hidraw";
    QTest::newRow("wait that is no number")
        << QStringList{"info", "--device", closed, "--wait", "soon"} << 2 << "" << "--wait";
  }
  void failuresWithoutADevice() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, outContains);
    QFETCH(QString, errContains);
    const RunResult r = Run(args);
    EXPECT_RUN(r, exitCode);
    QVERIFY2(r.out.contains(outContains), qPrintable(Describe(r)));
    QVERIFY2(r.err.contains(errContains), qPrintable(Describe(r)));
    if (exitCode != 0) QVERIFY2(r.err.startsWith("dalvo-config: "), qPrintable(Describe(r)));
  }

  // decode reads commands without a converter; send puts them out of the
  // converter's serial port, one CMD_UART_SEND frame each.
  void sendAndDecode() {
    RunResult r = Run({"decode", "90 3C 7F;01 06 00 01 00 03 98 0B"});
    EXPECT_RUN(r, 0);
    QCOMPARE(r.out, QString("MIDI ch 1 note on C4 (60) velocity 127\n"
                            "Modbus slave 1 write register 2 (address 1) = 3, CRC correct\n"));
    r = Run({"decode", "90", "60", "127"});
    EXPECT_RUN(r, 0);
    QCOMPARE(r.out, QString("hex 90 60 12 07\n"));
    QCOMPARE(r.err, QString("dalvo-config: \"127\" is read as 12 07: did you mean 7F?\n"));
    r = Run({"decode", "--json", "50 57 52 20 4F 4E 0D"});
    EXPECT_RUN(r, 0);
    const QJsonObject decoded = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(decoded.value("commands").toArray().at(0).toObject().value("reading").toString(),
             QString::fromUtf8("text \"PWR ON⏎\""));
    QCOMPARE(decoded.value("commands").toArray().at(0).toObject().value("bytes").toString(),
             QString("50 57 52 20 4F 4E 0D"));
    r = Run({"decode", "55,AA"});
    EXPECT_RUN(r, 2);
    QVERIFY2(r.err.contains("Illegal characters!"), qPrintable(Describe(r)));

    DeviceProgram device({"--model", "Lum-Ser", "--serial", "0042", "--version", "0x0105"});
    QVERIFY2(device.started(), qPrintable(device.error()));
    r = Run({"send", "90 3C 7F;80 3C 00", "--interval", "50", "--device", device.deviceOption()});
    EXPECT_RUN(r, 0);
    QCOMPARE(r.out, QString("Sent out of the serial port: 90 3C 7F ; 80 3C 00 (50 ms between the commands)\n"));
    QVERIFY2(device.WaitForTrace("in  CMD_UART_SEND [65] 00 3a 04 03 80 3c 00"), qPrintable(device.Trace().right(2000)));
    QCOMPARE(device.TraceCount("in  CMD_UART_SEND [65] 00 3a 04 03 90 3c 7f"), 1);
    QCOMPARE(device.TraceCount("in  CMD_UART_SEND"), 2);
    for (const QStringList& bad : {QStringList{"send", "55;G1"}, QStringList{"send", " ; "},
                                   QStringList{"send", "55", "--interval", "10001"},
                                   QStringList{"send", QString("01 ").repeated(60)}}) {
      r = Run(bad + QStringList{"--device", device.deviceOption()});
      EXPECT_RUN(r, 2);
    }
    QCOMPARE(device.TraceCount("in  CMD_UART_SEND"), 2);
  }

  // list, info, read and write of a group (checked in the device's stored
  // state), burn then read-list, reset and factory-reset, on one device.
  void commandsAgainstTheDevice() {
    QTemporaryDir dir;
    const QString state = dir.filePath("device.json");
    DeviceProgram device({"--model", "Lum-Ser", "--serial", "0042", "--version", "0x0105", "--mcu-id",
                          "0102030405060708090a", "--state", state});
    QVERIFY2(device.started(), qPrintable(device.error()));
    const QString dev = device.deviceOption();

    RunResult r = Run({"list", "--device", dev});
    EXPECT_RUN(r, 0);
    QCOMPARE(r.out, QStringLiteral("Lum-Ser\tV1.5\t0042\t%1\n").arg(dev));
    r = Run({"list", "--json", "--device", dev});
    EXPECT_RUN(r, 0);
    const QJsonArray listed = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed[0].toObject().value("path").toString(), dev);

    r = Run({"info", "--device", dev});
    EXPECT_RUN(r, 0);
    for (const char* line : {"Model: Lum-Ser", "Version: V1.5", "Serial: 0042", "Command area limit: 52",
                             "ID Info=0x04030201; 0x0807; 0x0605; 0x0A09", "Normal APP operation mode!"})
      QVERIFY2(r.out.contains(QLatin1String(line)), qPrintable(r.out));

    // read gives a section that write takes back; the device keeps the new value.
    r = Run({"read", "serial", "--device", dev});
    EXPECT_RUN(r, 0);
    QVERIFY2(r.out.startsWith("[SERIAL]\n") && r.out.contains("\nBaudRate="), qPrintable(r.out));
    QString section = r.out;
    section.replace(QRegularExpression("BaudRate=\\d+"), "BaudRate=115200");
    const QString serialFile = WriteFile(dir, "serial.ini", section.toUtf8());
    r = Run({"write", "serial", serialFile, "--device", dev});
    EXPECT_RUN(r, 0);
    QCOMPARE(r.out, QString("Successfully set serial port parameters!\n"));
    QCOMPARE(BaudRate(DeviceState(state)), 115200u);
    // The frame trace of a command: the read's request and its answer, by name and bytes.
    const QString trace = dir.filePath("read.trace");
    r = Run({"read", "serial", "--json", "--device", dev, "--trace", trace});
    EXPECT_RUN(r, 0);
    // A text file: its lines end as the system's text files do ("\r\n" on Windows).
    const QString traced = QString::fromUtf8(ReadFile(trace)).remove(u'\r');
    QVERIFY2(traced.contains(QRegularExpression("\\n\\S+Z +[0-9.]+ -> CMD_READ_SERIAL 22 00 \\| 10 19\\n")), qPrintable(traced));
    QVERIFY2(traced.contains(QRegularExpression("<- CMD_READ_SERIAL\\+0x80 A2 1E 00 1C [0-9A-F ]+\\| [0-9A-F]{2} [0-9A-F]{2}\\n")),
             qPrintable(traced));
    const QJsonObject read = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(read.value("values").toObject().value("BaudRate").toInt(), 115200);
    QCOMPARE(read.value("message").toString(), QString("Successfully read serial port parameters!"));
    // A trace file that cannot be written: a file error, before the device is asked.
    r = Run({"read", "serial", "--device", dev, "--trace", dir.filePath("no/such/folder/x.trace")});
    EXPECT_RUN(r, 8);
    QVERIFY2(r.err.startsWith("dalvo-config: --trace: "), qPrintable(r.err));

    // A file that does not check is refused before the device is asked.
    const int writesBefore = device.TraceCount("in  CMD_WRITE_SERIAL");
    QString bad = section;
    bad.replace(QRegularExpression("Parity=\\d+"), "Parity=256");   // wider than its byte
    r = Run({"write", "serial", WriteFile(dir, "bad.ini", bad.toUtf8()), "--device", dev});
    EXPECT_RUN(r, 8);
    QVERIFY2(r.err.contains("SERIAL/Parity"), qPrintable(r.err));
    QCOMPARE(device.TraceCount("in  CMD_WRITE_SERIAL"), writesBefore);

    // burn, then read-list gives the same lines.
    r = Run({"burn", WriteFile(dir, "list.ini", kList), "--device", dev});
    EXPECT_RUN(r, 0);
    QCOMPARE(r.out, QString("Send all command lines! Burning command list to device successfully!\n"));
    QVERIFY2(device.WaitForTrace("in  CMD_LIST_WRITE", 2), qPrintable(device.Trace().right(2000)));
    QCOMPARE(device.TraceCount("in  CMD_LIST_WRITE"), 2);
    const QString back = dir.filePath("back.ini");
    r = Run({"read-list", back, "--device", dev});
    EXPECT_RUN(r, 0);
    QCOMPARE(r.out, QString("Read command list completed!\n"));
    const CmdListRows burnt = LoadCmdListFile(dir.filePath("list.ini"));
    const CmdListRows rows = LoadCmdListFile(back);
    for (int i = 0; i < kCmdLineCount; ++i) {
      QCOMPARE(QString(rows[size_t(i)].command).remove(' '), QString(burnt[size_t(i)].command).remove(' '));
      QCOMPARE(rows[size_t(i)].checked, burnt[size_t(i)].checked);
      QCOMPARE(rows[size_t(i)].time, burnt[size_t(i)].time);
    }

    r = Run({"factory-reset", "--yes", "--device", dev});
    EXPECT_RUN(r, 0);
    QCOMPARE(r.out, QString("Factory reset successful!\n"));
    QCOMPARE(BaudRate(DeviceState(state)), BaudRate(vdev::StoredState::Factory()));

    r = Run({"reset", "--json", "--device", dev});
    EXPECT_RUN(r, 0);
    QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object().value("message").toString(),
             QString("Restart Successful!"));
  }

  // What goes wrong is told as it is: a burn the device refuses is a refusal
  // (not a time-out, and not after 20 s of trying), a trace file that takes
  // nothing is a file error, a device that restarts right after answering
  // "reset" has answered, and a command made at once after it waits for the
  // device to come back.
  void refusalsTracesAndRestarts() {
    QTemporaryDir dir;
    DeviceProgram device({"--model", "Lum-Ser", "--restart-delay-ms", "0"});
    QVERIFY2(device.started(), qPrintable(device.error()));
    const QString dev = device.deviceOption();
    const QString list = WriteFile(dir, "list.ini", kList);

    QCOMPARE(device.Console("refuse 9 1000"), QString("ok"));
    RunResult r = Run({"burn", list, "--device", dev});
    EXPECT_RUN(r, 7);
    QVERIFY2(r.err.contains("refused") && r.err.contains("status 9"), qPrintable(Describe(r)));
    QVERIFY2(device.TraceCount("in  CMD_LIST_WRITE") == 0, qPrintable(device.Trace().right(2000)));
    QCOMPARE(device.Console("clear"), QString("ok"));

#if defined(Q_OS_LINUX)
    r = Run({"read", "serial", "--device", dev, "--trace", "/dev/full"});
    EXPECT_RUN(r, 8);
    QVERIFY2(r.err.contains("/dev/full"), qPrintable(Describe(r)));
#endif

    r = Run({"reset", "--device", dev});
    EXPECT_RUN(r, 0);
    QCOMPARE(r.out, QString("Restart Successful!\n"));
    r = Run({"info", "--device", dev});
    EXPECT_RUN(r, 0);
    QVERIFY2(r.out.contains("Model: Lum-Ser"), qPrintable(Describe(r)));
  }

  // Faults set in the device program before a command: a refusal is 7, a lost
  // or damaged answer 6, with the window's text as the reason.
  void deviceFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errContains");
    QTest::newRow("restart refused") << "refuse 7" << QStringList{"reset"} << 7 << "USB communication error!";
    QTest::newRow("restart unanswered") << "drop 1" << QStringList{"reset"} << 6 << "USB communication error!";
    QTest::newRow("factory reset refused")
        << "refuse 3" << QStringList{"factory-reset", "--yes"} << 7 << "USB communication error!";
    // Reads are made three times while unanswered or damaged; a refusal is final.
    QTest::newRow("read damaged") << "corrupt 3" << QStringList{"read", "switch"} << 6 << "Err=4";
    QTest::newRow("read refused") << "refuse 5" << QStringList{"read", "stream"} << 7 << "Err=2";
    QTest::newRow("id unanswered") << "drop 3" << QStringList{"info"} << 6 << "Failed to read ID!Err=3";
    QTest::newRow("read damaged once") << "corrupt 1" << QStringList{"read", "switch"} << 0 << "";
    QTest::newRow("list read-back unanswered")
        << "drop 1000" << QStringList{"read-list", "@"} << 6 << "Reading list failed!";
  }
  void deviceFaults() {
    QFETCH(QString, fault);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, errContains);
    QTemporaryDir dir;
    DeviceProgram device;
    QVERIFY2(device.started(), qPrintable(device.error()));
    QCOMPARE(device.Console(fault), QString("ok"));
    args.replaceInStrings("@", dir.filePath("out.ini"));
    const RunResult r = Run(args + QStringList{"--device", device.deviceOption()});
    EXPECT_RUN(r, exitCode);
    QVERIFY2(r.err.contains(errContains), qPrintable(Describe(r)));
  }

#if defined(Q_OS_UNIX)
  // The commands that save a file (and the frame trace) save through a link
  // into the file it leads to, and refuse a pipe, a device or a folder with a
  // file error that names it, leaving it as it was.
  void savesGoOnlyToRegularFiles_data() {
    QTest::addColumn<QStringList>("args");   // "@": the target
    QTest::newRow("read GROUP FILE") << QStringList{"read", "serial", "@"};
    QTest::newRow("backup") << QStringList{"backup", "@"};
    QTest::newRow("read-list") << QStringList{"read-list", "@"};
    QTest::newRow("--trace") << QStringList{"info", "--trace", "@"};
  }
  void savesGoOnlyToRegularFiles() {
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("kept"));
    DeviceProgram device({"--model", "Lum-Ser"});
    QVERIFY2(device.started(), qPrintable(device.error()));
    const auto run = [&](const QString& target) {
      return Run(QStringList(args).replaceInStrings("@", target) + QStringList{"--device", device.deviceOption()});
    };

    // A link into another folder: the link stays, the file it leads to is saved.
    const QString kept = WriteFile(dir, "kept/config.ini", "old");
    const QString link = dir.filePath("link.ini");
    QVERIFY(QFile::link(kept, link));
    RunResult r = run(link);
    EXPECT_RUN(r, 0);
    QCOMPARE(QFileInfo(link).symLinkTarget(), kept);
    QVERIFY(ReadFile(kept) != "old" && !ReadFile(kept).isEmpty());
    QCOMPARE(QDir(dir.filePath("kept")).entryList(QDir::Files | QDir::Hidden), QStringList{"config.ini"});

    const QString fifo = dir.filePath("pipe");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString node = dir.filePath("null");   // as /dev/null, in the scratch folder
    const bool nodeMade = ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const QString folder = dir.filePath("kept");
    for (const QString& target : {fifo, node, folder}) {
      if (target == node && !nodeMade) continue;   // no right to make device nodes here
      const QFileInfo before(target);
      r = run(target);
      EXPECT_RUN(r, 8);
      QVERIFY2(r.err.contains(target) && r.err.contains("not a regular file"), qPrintable(Describe(r)));
      const QFileInfo after(target);
      QVERIFY(!after.isFile() && after.isDir() == before.isDir() && after.exists());
    }
    // Nothing was made beside them (no temporary file left).
    QStringList names{"kept", "link.ini", "pipe"};
    if (nodeMade) names.insert(2, "null");
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), names);
  }
#endif

  // A backup of one device restored into a second one makes their settings and
  // lines equal; the second's read-back is compared by the command itself.
  void backupThenRestoreIntoASecondDevice() {
    QTemporaryDir dir;
    const QString stateA = dir.filePath("a.json"), stateB = dir.filePath("b.json");
    DeviceProgram a({"--model", "Lum-Ser", "--serial", "A1", "--state", stateA});
    DeviceProgram b({"--model", "Lum-Ser", "--serial", "B2", "--state", stateB});
    QVERIFY2(a.started() && b.started(), qPrintable(a.error() + b.error()));
    // Something to carry over that a fresh device does not hold.
    RunResult r = Run({"burn", WriteFile(dir, "list.ini", kList), "--device", a.deviceOption()});
    EXPECT_RUN(r, 0);
    r = Run({"read", "modbus", "--device", a.deviceOption()});
    EXPECT_RUN(r, 0);
    QString modbus = r.out;
    modbus.replace(QRegularExpression("SlaveAddress=\\d+"), "SlaveAddress=17");
    r = Run({"write", "modbus", WriteFile(dir, "modbus.ini", modbus.toUtf8()), "--device", a.deviceOption()});
    EXPECT_RUN(r, 0);

    const QString backup = dir.filePath("a-backup.ini");
    r = Run({"backup", backup, "--device", a.deviceOption()});
    EXPECT_RUN(r, 0);
    QVERIFY(QFile::exists(backup));
    r = Run({"restore", backup, "--device", b.deviceOption()});
    EXPECT_RUN(r, 0);
    QVERIFY2(r.out.contains("read back unchanged"), qPrintable(r.out));

    const vdev::StoredState sa = DeviceState(stateA), sb = DeviceState(stateB);
    QVERIFY(sa.modbusMaster != vdev::StoredState::Factory().modbusMaster);
    QCOMPARE(sb.serial, sa.serial);
    QCOMPARE(sb.switches, sa.switches);
    QCOMPARE(sb.dmxToUart, sa.dmxToUart);
    QCOMPARE(sb.modbusMaster, sa.modbusMaster);
    QCOMPARE(sb.lines, sa.lines);
  }

  // A backup that does not check, or that comes from another model, is refused
  // and nothing is written: the device's trace shows no write at all.
  void refusedRestoreWritesNothing_data() {
    QTest::addColumn<QString>("edit");   // a regular expression and its replacement, "|" between
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errContains");
    QTest::newRow("missing key") << "\\r?\\nK2OnLine=\\d+|" << QStringList{} << 8 << "SWITCH/K2OnLine";
    QTest::newRow("value out of range") << "Parity=\\d+|Parity=300" << QStringList{} << 8 << "SERIAL/Parity";
    QTest::newRow("bad command line") << "CmdLine3=[^\\r\\n]*|CmdLine3=5X" << QStringList{} << 8 << "CmdLine3";
    QTest::newRow("another model") << "Model=Lum-Ser|Model=Key-Ser" << QStringList{} << 9 << "Key-Ser";
    QTest::newRow("another model, json")
        << "Model=Lum-Ser|Model=Key-Ser" << QStringList{"--json"} << 9 << "--force";
  }
  void refusedRestoreWritesNothing() {
    QFETCH(QString, edit);
    QFETCH(QStringList, extra);
    QFETCH(int, exitCode);
    QFETCH(QString, errContains);
    QTemporaryDir dir;
    DeviceProgram device({"--model", "Lum-Ser"});
    QVERIFY2(device.started(), qPrintable(device.error()));
    RunResult r = Run({"burn", WriteFile(dir, "list.ini", kList), "--device", device.deviceOption()});
    EXPECT_RUN(r, 0);
    const QString backup = dir.filePath("backup.ini");
    r = Run({"backup", backup, "--device", device.deviceOption()});
    EXPECT_RUN(r, 0);
    // The trace is complete up to the backup's last request before writes are counted.
    QVERIFY(device.WaitForTrace("out CMD_LIST_READ+0x80", 32));
    QString text = QString::fromUtf8(ReadFile(backup));
    const QString changed = QString(text).replace(QRegularExpression(edit.section('|', 0, 0)), edit.section('|', 1));
    QVERIFY2(changed != text, "the edit changed nothing");
    WriteFile(dir, "backup.ini", changed.toUtf8());

    const int writes = device.TraceCount("in  CMD_WRITE_") + device.TraceCount("in  CMD_SET_") +
                       device.TraceCount("in  CMD_LIST_BEGIN") + device.TraceCount("in  CMD_LIST_WRITE");
    r = Run(QStringList{"restore", backup, "--device", device.deviceOption()} + extra);
    EXPECT_RUN(r, exitCode);
    QVERIFY2(r.err.contains(errContains) || r.out.contains(errContains), qPrintable(Describe(r)));
    if (extra.contains("--json")) {
      const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
      QCOMPARE(o.value("exitCode").toInt(), exitCode);
      QCOMPARE(o.value("error").toString(), QString("foreign-model"));
    }
    QCOMPARE(device.TraceCount("in  CMD_WRITE_") + device.TraceCount("in  CMD_SET_") +
                 device.TraceCount("in  CMD_LIST_BEGIN") + device.TraceCount("in  CMD_LIST_WRITE"),
             writes);
    if (exitCode == 9) {
      // --force writes it anyway.
      r = Run({"restore", backup, "--force", "--device", device.deviceOption()});
      EXPECT_RUN(r, 0);
    }
  }

  // The upgrade: the device goes into its loader (leaving the link and coming
  // back), takes the image and restarts; an image for another model is refused.
  void upgrade() {
    QTemporaryDir dir;
    DeviceProgram device({"--model", "Lum-Ser"});
    QVERIFY2(device.started(), qPrintable(device.error()));
    QByteArray image;
    for (int i = 0; i < 1000; ++i) image.append(char(i * 7));
    RunResult r = Run({"upgrade", WriteFile(dir, "Lum-Ser.kro", image), "--device", device.deviceOption()});
    EXPECT_RUN(r, 0);
    QCOMPARE(r.out, QString("Upgrade successful!\n"));
    QVERIFY2(r.err.contains("Check Firmware successful!"), qPrintable(r.err));
    QVERIFY2(device.Console("image").startsWith("size=1000 "), qPrintable(device.Trace().right(2000)));
    // Connected before, in the loader, and after the restart into the application.
    QVERIFY(device.WaitForTrace("tool connected", 3));

    r = Run({"upgrade", WriteFile(dir, "Key-Ser.kro", image), "--device", device.deviceOption()});
    EXPECT_RUN(r, 7);
    QVERIFY2(r.err.contains("does not match the device Model"), qPrintable(Describe(r)));
  }

  // A device that restarts while the job still shows its last texts, and is
  // back 1.5 s later, is found again at once: the command does not sit out its
  // 15 s limit for it (run here with a 12 s limit of its own).
  void upgradeFollowsADeviceThatRestartsEarly() {
    QTemporaryDir dir;
    DeviceProgram device({"--model", "Lum-Ser", "--app-start-ms", "1000", "--off-bus-ms", "1500"});
    QVERIFY2(device.started(), qPrintable(device.error()));
    QByteArray image;
    for (int i = 0; i < 1000; ++i) image.append(char(i * 3));
    const RunResult r = e2e::RunConfig({"upgrade", WriteFile(dir, "Lum-Ser.kro", image), "--device", device.deviceOption()},
                                       12000, e2e::Display::None);
    EXPECT_RUN(r, 0);
    QVERIFY2(!r.err.contains("has not come back"), qPrintable(Describe(r)));
    QVERIFY(device.WaitForTrace("tool connected", 3));
  }

  void verifyAndDryRun();
  void restoreEachUnitPluggedIn();

#if defined(Q_OS_LINUX)
  // A frame trace that stops taking lines midway (a file size limit stands for
  // a full disk): exit code 8 with the system's reason, and the plain output
  // and --json both say that the backup was written.
  void traceFailingMidwayIsReportedWithWhatWasDone() {
    QTemporaryDir dir;
    DeviceProgram device;
    QVERIFY2(device.started(), qPrintable(device.error()));
    for (const bool json : {false, true}) {
      const QString backup = dir.filePath(json ? "b2.ini" : "b1.ini");
      QStringList args{"backup", backup, "--device", device.deviceOption(), "--trace", dir.filePath("t.trace")};
      if (json) args << "--json";
      QProcess tool;
      tool.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        small.rlim_cur = small.rlim_max = 6000;   // the backup file fits; the trace stops midway
        ::setrlimit(RLIMIT_FSIZE, &small);
      });
      tool.start(e2e::ConfigProgram(), args);
      QVERIFY(tool.waitForFinished(kRunMs));
      const QString out = QString::fromUtf8(tool.readAllStandardOutput());
      const QString err = QString::fromUtf8(tool.readAllStandardError());
      QCOMPARE(tool.exitCode(), 8);
      QVERIFY(QFile::exists(backup));
      QVERIFY2(err.contains(": File too large. The frame trace was stopped."), qPrintable(err));
      QVERIFY2(!err.contains("Unknown error"), qPrintable(err));
      if (json) {
        const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
        QCOMPARE(o.value("exitCode").toInt(), 8);
        QVERIFY2(o.value("done").toString().startsWith("The device was saved in"), qPrintable(out));
      } else {
        QVERIFY2(out.startsWith("The device was saved in"), qPrintable(out));
      }
    }
  }
#endif

  // Ctrl+C in the middle of a job cancels it and ends with 130.
  // Where a command finds Setting.ini: a copy of the program outside the build
  // tree is an installed one (XDG folders), one with a Setting.ini beside it a
  // portable one. An old Setting.ini in the working folder is copied once, said
  // on standard error, and kept.
  void settingsFolderOfAnInstalledAndAPortableProgram() {
    QTemporaryDir root;
    const QString bin = root.filePath("bin"), work = root.filePath("work");
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(work));
    const QString program = bin + "/dalvo-config";
    QVERIFY(QFile::copy(e2e::ConfigProgram(), program));
    const QByteArray old("[SETUP]\r\nLanguage=en\r\n[DEVICE]\r\nVendorText=Dalvo Lighting Co., Ltd\r\n");
    WriteFile(root, "work/Setting.ini", old);
    QVERIFY(QDir().mkpath(work + "/Scene"));
    const QString closed = QStringLiteral("tcp:127.0.0.1:%1").arg(ClosedPort());
    auto run = [&] {
      QProcess p;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("XDG_CONFIG_HOME", root.filePath("config"));
      env.insert("XDG_DATA_HOME", root.filePath("data"));
      env.remove("QT_QPA_PLATFORM");
      p.setProcessEnvironment(env);
      p.setWorkingDirectory(work);
      p.start(program, {"info", "--device", closed});
      RunResult r;
      r.finished = p.waitForFinished(kRunMs);
      r.crashed = p.exitStatus() == QProcess::CrashExit;
      r.exitCode = p.exitCode();
      r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
      r.err = QString::fromLocal8Bit(p.readAllStandardError());
      return r;
    };
    const QString installed = root.filePath("config/dalvo-config/Setting.ini");

    RunResult first = run();
    EXPECT_RUN(first, 3);
    QVERIFY2(first.err.contains("The settings were copied from " + work + "/Setting.ini to " + installed),
             qPrintable(first.err));
    QVERIFY2(first.err.contains("Scene files stay in " + work + "/Scene"), qPrintable(first.err));
    QCOMPARE(ReadFile(installed), old);
    QCOMPARE(ReadFile(work + "/Setting.ini"), old);
    RunResult second = run();
    EXPECT_RUN(second, 3);
    QVERIFY2(!second.err.contains("copied"), qPrintable(second.err));

    // Portable: a Setting.ini beside the program; nothing is copied anywhere.
    QVERIFY(QFile::remove(installed));
    WriteFile(root, "bin/Setting.ini", "[SETUP]\r\nSkin=GRAY\r\n");
    RunResult portable = run();
    EXPECT_RUN(portable, 3);
    QVERIFY2(!portable.err.contains("copied"), qPrintable(portable.err));
    QVERIFY(!QFile::exists(installed));
  }

  void interruptCancelsTheJob() {
#if !defined(Q_OS_UNIX)
    QSKIP("Ctrl+C is sent with a signal (POSIX)");
#endif
    QTemporaryDir dir;
    DeviceProgram device({"--model", "Lum-Ser"});
    QVERIFY2(device.started(), qPrintable(device.error()));
    QByteArray image(200000, '\x5A');
    QProcess tool;
    tool.start(e2e::ConfigProgram(),
               {"upgrade", WriteFile(dir, "Lum-Ser.kro", image), "--device", device.deviceOption()});
    QVERIFY(tool.waitForStarted(10000));
    QVERIFY2(device.WaitForTrace("in  CMD_UPGRADE_DATA", 5, 60000), qPrintable(device.Trace().right(2000)));
    const int disconnects = device.TraceCount("tool disconnected");
#if defined(Q_OS_UNIX)
    ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
#endif
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 130);
    QVERIFY(QString::fromLocal8Bit(tool.readAllStandardError()).contains("Interrupted"));
    // The transfer stopped: the device has read everything the tool sent
    // once it sees the tool's connection end.
    QVERIFY2(device.WaitForTrace("tool disconnected", disconnects + 1, 30000), qPrintable(device.Trace().right(2000)));
    const int sent = device.TraceCount("in  CMD_UPGRADE_DATA");
    QVERIFY2(sent < 200, qPrintable(QString::number(sent)));
  }
};

// verify and restore --dry-run compare without writing; "-" reads the file
// from standard input and writes it to standard output; -q leaves only data.
void CommandLineTest::verifyAndDryRun() {
  QTemporaryDir dir;
  const QString state = dir.filePath("device.json");
  DeviceProgram device({"--model", "Lum-Ser", "--serial", "0042", "--state", state});
  QVERIFY2(device.started(), qPrintable(device.error()));
  const QString dev = device.deviceOption();
  // The device program's trace is read between the commands: a full pipe
  // would stop the program.
  auto Run = [&device](const QStringList& args) {
    const RunResult result = ::Run(args);
    device.WaitForTrace(QStringLiteral("\x01"), 1, 50);
    return result;
  };
  RunResult r = Run({"burn", WriteFile(dir, "list.ini", kList), "--device", dev});
  EXPECT_RUN(r, 0);

  // backup - : the file on standard output, the result text on standard error.
  r = Run({"backup", "-", "--device", dev});
  EXPECT_RUN(r, 0);
  QVERIFY2(r.out.contains("[BACKUP]") && r.out.contains("\nSerial=0042"), qPrintable(Describe(r)));
  QVERIFY2(r.err.contains("The device was saved in standard output."), qPrintable(Describe(r)));
  const QByteArray backup = r.out.toUtf8();
  r = RunWithInput({"verify", "-", "--device", dev}, backup);
  EXPECT_RUN(r, 0);
  QCOMPARE(r.out, QString("The device holds what the backup standard input holds.\n"));

  // The file asks for other values than the device holds.
  QString changed = r.out.isEmpty() ? QString() : QString::fromUtf8(backup);
  changed.replace(QRegularExpression("BaudRate=\\d+"), "BaudRate=115200");
  changed.replace(QRegularExpression("CmdTime3=\\d+"), "CmdTime3=400");
  const QString file = WriteFile(dir, "changed.ini", changed.toUtf8());
  const QStringList lines{"  SERIAL/BaudRate: file 115200, device 9600", "  CMD_LIST/CmdTime3: file \"400\", device \"300\""};
  const int writes = device.TraceCount("in  CMD_WRITE_") + device.TraceCount("in  CMD_LIST_BEGIN");
  r = Run({"verify", file, "--device", dev});
  EXPECT_RUN(r, 10);
  QCOMPARE(r.out, lines.join('\n') + '\n');
  QVERIFY2(r.err.contains("Verify: 2 value(s) of the device differ from the backup " + file + "."), qPrintable(r.err));
  r = Run({"restore", "--dry-run", file, "--device", dev});
  EXPECT_RUN(r, 0);
  QCOMPARE(r.out, lines.join('\n') + "\nDry run: a restore of " + file +
                      " would change 2 value(s); nothing was written.\n");
  r = Run({"verify", file, "--json", "--device", dev});
  EXPECT_RUN(r, 10);
  const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
  QCOMPARE(o.value("error").toString(), QString("verify-failed"));
  QCOMPARE(o.value("differences").toArray().size(), 2);
  QCOMPARE(device.TraceCount("in  CMD_WRITE_") + device.TraceCount("in  CMD_LIST_BEGIN"), writes);
  QCOMPARE(BaudRate(DeviceState(state)), 9600u);

  // After the restore (quiet: nothing on standard output) the device holds the file.
  r = Run({"restore", file, "-q", "--device", dev});
  EXPECT_RUN(r, 0);
  QCOMPARE(r.out, QString());
  QCOMPARE(r.err, QString());
  r = Run({"verify", file, "--device", dev});
  EXPECT_RUN(r, 0);
  // A backup of another model differs in its model.
  QString other = changed;
  other.replace("Model=Lum-Ser", "Model=Key-Ser");
  r = Run({"verify", WriteFile(dir, "other.ini", other.toUtf8()), "--device", dev});
  EXPECT_RUN(r, 10);
  QCOMPARE(r.out, QString("  BACKUP/Model: file Key-Ser, device Lum-Ser\n"));

  // read GROUP -, and write GROUP - from standard input.
  r = Run({"read", "serial", "-", "--device", dev});
  EXPECT_RUN(r, 0);
  QString section = r.out;
  section.replace(QRegularExpression("BaudRate=\\d+"), "BaudRate=57600");
  r = RunWithInput({"write", "serial", "-", "--device", dev}, section.toUtf8());
  EXPECT_RUN(r, 0);
  QCOMPARE(BaudRate(DeviceState(state)), 57600u);
  r = RunWithInput({"write", "serial", "-", "--device", dev}, "[SERIAL]\nParity=1\n");
  EXPECT_RUN(r, 8);
  QVERIFY2(r.err.contains("standard input") && !r.err.contains("stdin.ini"), qPrintable(r.err));
  // read-list - and burn - carry the list through the pipe.
  r = Run({"read-list", "-", "--device", dev});
  EXPECT_RUN(r, 0);
  QVERIFY2(r.out.contains("CmdLine3=55 AA 01"), qPrintable(r.out));
  r = RunWithInput({"burn", "-", "--device", dev}, r.out.toUtf8());
  EXPECT_RUN(r, 0);

  // -v: the steps and the frames as the trace writes them.
  r = Run({"read", "switch", "-v", "--device", dev});
  EXPECT_RUN(r, 0);
  QVERIFY2(r.err.contains("Using the converter 0042 at " + dev.mid(4)) || r.err.contains("Using the converter 0042 at " + dev),
           qPrintable(r.err));
  QVERIFY2(r.err.contains(QRegularExpression("-> CMD_READ_SWITCH 24 00 \\| B0 1A\\n")), qPrintable(r.err));
  QVERIFY2(r.out.startsWith("[SWITCH]\n"), qPrintable(r.out));
}

// restore --each at one address: the unit there is restored; one that comes
// back with another serial number is a new unit (another model: skipped; one
// that refuses: failed; the same again: served again); a unit done before is
// skipped; Ctrl+C ends with the summary and the code of the failure.
void CommandLineTest::restoreEachUnitPluggedIn() {
  QTemporaryDir dir;
  const QString masterState = dir.filePath("master.json"), state = dir.filePath("unit.json");
  DeviceProgram master({"--model", "Lum-Ser", "--serial", "M", "--state", masterState});
  DeviceProgram unit({"--model", "Lum-Ser", "--serial", "0001", "--state", state});
  QVERIFY2(master.started() && unit.started(), qPrintable(master.error() + unit.error()));
  RunResult r = Run({"burn", WriteFile(dir, "list.ini", kList), "--device", master.deviceOption()});
  EXPECT_RUN(r, 0);
  const QString backup = dir.filePath("master.ini");
  r = Run({"backup", backup, "--device", master.deviceOption()});
  EXPECT_RUN(r, 0);

  QProcess tool;
  tool.start(e2e::ConfigProgram(), {"restore", backup, "--each", "--device", unit.deviceOption()});
  QVERIFY(tool.waitForStarted(10000));
  // The next unit line: time, serial number, model, result (a pattern).
  auto expectUnit = [&](const QString& serial, const QString& model, const QString& result) {
    const QString line = NextLine(tool);
    const QRegularExpression shape(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\t%1\\t%2\\t%3$").arg(serial, model, result));
    return shape.match(line).hasMatch()
               ? QString()
               : QStringLiteral("unexpected line: \"%1\"").arg(line) + QString::fromLocal8Bit(tool.readAllStandardError());
  };
  auto comeBackAs = [&](const QStringList& consoleLines) {
    for (const QString& l : consoleLines) QCOMPARE(unit.Console(l), QString("ok"));
  };
  QString wrong = expectUnit("0001", "Lum-Ser", "done");
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  comeBackAs({"model Key-Ser", "serial 0002", "unplug 400"});
  wrong = expectUnit("0002", "Key-Ser", "skipped: another model");
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  comeBackAs({"model Lum-Ser", "serial 0003", "refuse 3", "unplug 400"});
  wrong = expectUnit("0003", "Lum-Ser", "failed: \\S.*");
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  comeBackAs({"unplug 400"});
  wrong = expectUnit("0003", "Lum-Ser", "done");
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  comeBackAs({"serial 0001", "unplug 400"});
  wrong = expectUnit("0001", "Lum-Ser", "skipped: already done");
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

#if defined(Q_OS_UNIX)
  ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
  QVERIFY(tool.waitForFinished(30000));
  QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
  QCOMPARE(NextLine(tool, 1000), QString("Done 2, failed 1, skipped 2."));
  QCOMPARE(tool.exitCode(), 7);   // the failure was a refusal
#else
  // Ctrl+C is sent with a signal (POSIX) here: the loop is ended without its summary.
  tool.kill();
  QVERIFY(tool.waitForFinished(30000));
#endif
  const vdev::StoredState a = DeviceState(masterState), b = DeviceState(state);
  QCOMPARE(b.serial, a.serial);
  QCOMPARE(b.switches, a.switches);
  QCOMPARE(b.lines, a.lines);
}

QTEST_MAIN(CommandLineTest)
#include "cli_test.moc"
