// End to end: the dalvo-virtual-device program in its own process, and the
// tool both as the real dalvo-config program and as its real main window in
// this process, connected over the virtual link.
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "app/dalvo_dlg.h"
#include "cmdlist/ui/cmdlist_ui.h"
#include "device/frame.h"
#include "device/transports.h"
#include "device/ui/controls.h"
#include "support/e2e/device_program.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"

using namespace dalvo;
using dalvo::e2e::DeviceProgram;

namespace {

// The tool's window in this process, on the virtual link to the program.
struct Window {
  test::RecordingDialogs dialogs;
  QTemporaryDir dir;
  std::unique_ptr<CDalvoDlg> dlg;
  QString error;

  explicit Window(const QString& deviceOption) {
    auto transport = MakeTransportFromOption(deviceOption, &error);
    if (!transport) return;
    // Real read waits over a real socket between processes.
    dlg = test::StartWindow(std::move(transport), &dialogs, dir.path(), 1.0);
  }
  QString Status() const { return Ctl<QPlainTextEdit>(dlg.get(), 1000)->toPlainText(); }
  QString Info() const { return Ctl<QPlainTextEdit>(dlg.get(), 1007)->toPlainText(); }
  void Click(int id) const { Ctl<QPushButton>(dlg.get(), id)->click(); }
};

QString InfoText(const QString& model, const QString& version, const QString& serial) {
  return QStringLiteral("USB device Connected-OK！\nModel：%1 %2\nSN: %3").arg(model, version, serial);
}

// A raw client of the virtual link: the protocol is a contract of its own.
struct LinkClient {
  QTcpSocket socket;
  QByteArray buffer;
  QJsonObject identity;

  bool Connect(quint16 port) {
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000)) return false;
    QDeadlineTimer deadline(10000);
    while (!socket.canReadLine() && !deadline.hasExpired()) socket.waitForReadyRead(50);
    identity = QJsonDocument::fromJson(socket.readLine()).object();
    return !identity.isEmpty();
  }
  void Send(uint8_t code, const QByteArray& payload = {}) {
    Report r{};
    BuildFrameInto(r, code, static_cast<uint8_t>(payload.size()),
                   reinterpret_cast<const uint8_t*>(payload.constData()));
    socket.write(QByteArray(1, char(kReportSize)) + QByteArray(reinterpret_cast<const char*>(r.data()), kReportSize));
    socket.flush();
  }
  QByteArray Request(uint8_t code, const QByteArray& payload = {}) {
    Send(code, payload);
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
      if (!buffer.isEmpty() && buffer.size() >= 1 + static_cast<uint8_t>(buffer[0])) {
        const int n = static_cast<uint8_t>(buffer[0]);
        QByteArray m = buffer.mid(1, n);
        buffer.remove(0, 1 + n);
        return m;
      }
      if (socket.waitForReadyRead(50)) buffer.append(socket.readAll());
    }
    return {};
  }
};

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void toolCommandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outContains");
    QTest::addColumn<QString>("errContains");
    QTest::addColumn<bool>("display");
    // Also where no display can be had (over SSH, in scripts): the command line
    // is read before anything needs one.
    for (const bool display : {true, false}) {
      const char* where = display ? "" : ", no display";
      QTest::addRow("help%s", where) << QStringList{"--help"} << 0 << "--device" << "" << display;
      QTest::addRow("version%s", where) << QStringList{"--version"} << 0 << "dalvo-config " DALVO_VERSION << "" << display;
      QTest::addRow("unknown option%s", where) << QStringList{"--frobnicate"} << 2 << "" << "frobnicate" << display;
      QTest::addRow("bad device%s", where) << QStringList{"--device", "usb:1"} << 2 << "" << "--device" << display;
      QTest::addRow("device without port%s", where)
          << QStringList{"--device", "tcp:127.0.0.1"} << 2 << "" << "--device" << display;
      QTest::addRow("stray argument%s", where) << QStringList{"extra"} << 2 << "" << "extra" << display;
      QTest::addRow("trace file in a missing folder%s", where)
          << QStringList{"--trace", "/nonexistent-dalvo-folder/trace.txt"} << 2 << ""
          << QStringLiteral("--trace: Cannot write the frame trace to %1: ")
                 .arg(QDir::toNativeSeparators(QStringLiteral("/nonexistent-dalvo-folder/trace.txt")))
          << display;
#if !defined(Q_OS_WIN)
      // The window without a display: one line that says so, not Qt's abort
      // (Windows always has one).
      if (!display)
        QTest::addRow("window, no display") << QStringList{} << 1 << ""
                                            << "no display to open the window on" << display;
#endif
      // Qt's own options stay Qt's.
      QTest::addRow("qt option%s", where)
          << QStringList{"-platform", "offscreen", "--style=fusion", "--version"} << 0 << "dalvo-config " DALVO_VERSION << ""
          << display;
    }
  }
  void toolCommandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, outContains);
    QFETCH(QString, errContains);
    QFETCH(bool, display);
    const auto r = e2e::RunConfig(args, 30000, display ? e2e::Display::Offscreen : e2e::Display::None);
    QVERIFY2(r.finished, "dalvo-config did not end");
    QVERIFY2(!r.crashed, qPrintable(r.err));
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.out.contains(outContains), qPrintable(r.out));
    QVERIFY2(r.err.contains(errContains), qPrintable(r.err));
  }

#if !defined(Q_OS_WIN)
  // A display that is named but cannot be reached: the same one line and exit
  // code as none at all, not Qt's abort.
  void windowWithAnUnreachableDisplay() {
    const auto r = e2e::RunConfig({}, 30000, e2e::Display::Unreachable);
    QVERIFY2(r.finished, "dalvo-config did not end");
    QVERIFY2(!r.crashed, qPrintable(r.err));
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith("dalvo-config: no display to open the window on ("), qPrintable(r.err));
    QVERIFY2(r.err.endsWith("the commands need none (dalvo-config help lists them, e.g. dalvo-config list).\n"),
             qPrintable(r.err));
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
  }
#endif

  void deviceCommandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outContains");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "unplug [MS]";
    QTest::newRow("usage names the program") << QStringList{"--help"} << 0
                                             << "Usage: dalvo-virtual-device [options]\n";
    QTest::newRow("bad listen") << QStringList{"--listen", "nowhere"} << 2 << "";
    QTest::newRow("bad port") << QStringList{"--listen", "127.0.0.1:70000"} << 2 << "";
    QTest::newRow("bad version") << QStringList{"--version", "V1.5"} << 2 << "";
    QTest::newRow("bad mcu id") << QStringList{"--mcu-id", "0102"} << 2 << "";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << "";
  }
  void deviceCommandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, outContains);
    QProcess p;
    p.start(e2e::VirtualDeviceProgram(), args);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY(QString::fromLocal8Bit(p.readAllStandardOutput()).contains(outContains));
    if (exitCode != 0) QVERIFY(!p.readAllStandardError().isEmpty());
  }

  // A console line with a NUL byte is refused whole (not run up to the NUL),
  // with a one-line error; the next line is read as usual.
  void deviceConsoleRefusesALineWithANulByte() {
    DeviceProgram device;
    QVERIFY2(device.started(), qPrintable(device.error()));
    QCOMPARE(device.Console(QString("drop 5") + QChar(0) + QString("junk")),
             QString("error: a line with a NUL byte is not a command"));
    QVERIFY2(device.Console("status").startsWith("plugged mode=app"), qPrintable(device.Trace()));
  }

  // The dalvo-config program itself connects, and reconnects after the device
  // left the bus and came back by itself.
  void toolProgramFollowsTheDevice() {
    DeviceProgram device;
    QVERIFY2(device.started(), qPrintable(device.error()));
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    tool.setProcessEnvironment(env);
    tool.start(e2e::ConfigProgram(), {"--device", device.deviceOption()});
    auto stop = qScopeGuard([&] {
      tool.kill();
      tool.waitForFinished(10000);
    });
    QVERIFY(tool.waitForStarted(10000));
    QVERIFY2(device.WaitForTrace("tool connected"), qPrintable(device.Trace()));
    // Its start-up ends by reading the serial settings.
    QVERIFY2(device.WaitForTrace("out CMD_READ_SERIAL+0x80"), qPrintable(device.Trace()));
    QCOMPARE(device.Console("unplug 300"), QString("ok"));
    QVERIFY2(device.WaitForTrace("device left the bus"), qPrintable(device.Trace()));
    QVERIFY2(device.WaitForTrace("tool connected", 2), qPrintable(device.Trace()));
    QCOMPARE(tool.state(), QProcess::Running);
  }

  // DALVO_TRACE does what --trace does; the option wins over it.
  void traceFromTheEnvironment() {
    DeviceProgram device;
    QVERIFY2(device.started(), qPrintable(device.error()));
    QTemporaryDir dir;
    const QString fromOption = dir.filePath("option.txt");
    const QString fromEnv = dir.filePath("env.txt");
    auto runTool = [&](const QStringList& args, const QString& env) {
      auto tool = std::make_unique<QProcess>();
      QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
      e.insert("QT_QPA_PLATFORM", "offscreen");
      e.insert("DALVO_TRACE", env);
      tool->setProcessEnvironment(e);
      tool->start(e2e::ConfigProgram(), QStringList{"--device", device.deviceOption()} + args);
      return tool;
    };
    auto stop = [](QProcess& tool) {
      tool.kill();   // lines are written as they come: nothing waits for the end
      tool.waitForFinished(10000);
    };
    auto traced = [](const QString& path) {
      QFile f(path);
      return f.open(QIODevice::ReadOnly) && f.readAll().contains(" <- CMD_READ_SERIAL+0x80 A2 1E 00 1C ");
    };
    {
      auto tool = runTool({}, fromEnv);
      QVERIFY(tool->waitForStarted(10000));
      // The start-up's settings read is in the trace.
      QTRY_VERIFY_WITH_TIMEOUT(traced(fromEnv), 20000);
      stop(*tool);
    }
    QVERIFY(QFile::remove(fromEnv));
    {
      auto tool = runTool({"--trace", fromOption}, fromEnv);
      QVERIFY(tool->waitForStarted(10000));
      QTRY_VERIFY_WITH_TIMEOUT(traced(fromOption), 20000);
      stop(*tool);
      QVERIFY(!QFile::exists(fromEnv));
    }
    // A DALVO_TRACE that cannot be written ends the program as the option does.
    auto tool = runTool({}, dir.filePath("missing/trace.txt"));
    QVERIFY(tool->waitForFinished(20000));
    QCOMPARE(tool->exitCode(), 2);
    QVERIFY(QString::fromLocal8Bit(tool->readAllStandardError()).startsWith("dalvo-config: DALVO_TRACE: Cannot write"));
  }

  // The address as the device program prints it for IPv6, brackets and all.
  void bracketedIpv6Address() {
    DeviceProgram device({"--listen", "[::1]:0"});
    if (!device.started() && device.error().contains("cannot listen")) QSKIP("no IPv6 loopback here");
    QVERIFY2(device.started(), qPrintable(device.error()));
    QVERIFY2(device.deviceOption().startsWith("tcp:[::1]:"), qPrintable(device.deviceOption()));
    Window w(device.deviceOption());
    QVERIFY2(w.dlg, qPrintable(w.error));
    QTRY_VERIFY_WITH_TIMEOUT(w.Info().startsWith(QStringLiteral("USB device Connected-OK！")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(w.Status(), QStringLiteral("Successfully read serial port parameters!"), 10000);
  }

  // An address where no device listens says so in the status field; the
  // start-up then goes on as without a device.
  void unreachableDeviceAddressSaysSo() {
    quint16 port = 0;
    {
      QTcpServer probe;
      QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
      port = probe.serverPort();
    }   // closed again: nothing listens there now
    const QString option = QStringLiteral("tcp:127.0.0.1:%1").arg(port);
    Window w(option);
    QVERIFY2(w.dlg, qPrintable(w.error));
    QTRY_VERIFY_WITH_TIMEOUT(w.Status().contains(option), 10000);
    QVERIFY2(w.Status().contains(QStringLiteral("cannot be reached")), qPrintable(w.Status()));
    QCOMPARE(w.Info(), QStringLiteral("USB device not Found!"));
    QTRY_COMPARE(w.dialogs.texts(), QStringList{QStringLiteral("USB device not found!")});
  }

  // A device slow to say who it is does not hold up the window: the start-up
  // ends at once and the device is taken up when it has answered.
  void windowDoesNotWaitForASlowDevice() {
    DeviceProgram device({"--identity-ms", "1500"});
    QVERIFY2(device.started(), qPrintable(device.error()));
    QElapsedTimer clock;
    clock.start();
    Window w(device.deviceOption());
    QVERIFY2(w.dlg, qPrintable(w.error));
    const qint64 startupMs = clock.elapsed();
    QVERIFY2(startupMs < 1000, qPrintable(QString::number(startupMs)));
    QTRY_VERIFY_WITH_TIMEOUT(w.Info().startsWith(QStringLiteral("USB device Connected-OK！")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(w.Status(), QStringLiteral("Successfully read serial port parameters!"), 10000);
    QVERIFY2(clock.elapsed() >= 1500, "the device was found before it answered");
    // Not reported missing while it was on its way.
    QCOMPARE(w.dialogs.texts(), QStringList{});
  }

  // Start-up, the settings groups, the maintenance commands and hot-plug,
  // across processes.
  void windowAgainstTheDeviceProgram() {
    DeviceProgram device({"--model", "Lum-Ser", "--serial", "0042", "--version", "0x0105", "--mcu-id",
                          "0102030405060708090a", "--off-bus-ms", "300"});
    QVERIFY2(device.started(), qPrintable(device.error()));
    Window w(device.deviceOption());
    QVERIFY2(w.dlg, qPrintable(w.error));
    const QString info = InfoText("Lum-Ser", "V1.5", "0042");
    QTRY_COMPARE_WITH_TIMEOUT(w.Info(), info, 10000);

    struct Step {
      const char* console;   // fault set in the device program first ("" for none)
      int button;
      const char* status;
    };
    const Step steps[] = {
        // The settings groups, each write and read.
        {"", 1053, "Successfully set serial port parameters!"},
        {"", 1059, "Successfully read serial port parameters!"},
        {"", 1058, "Setting switch parameters successfully!"},
        {"", 1060, "Read switch parameters successfully!"},
        {"", 1055, "Successfully set DMX to serial stream parameters!"},
        {"", 1061, "Read DMX to serial stream parameters successfully!"},
        {"", 1115, "Successfully set Modbus RTU master mode！"},
        {"", 1126, "Read Modbus RTU master mode parameters successfully！"},
        {"corrupt", 1059, "Failed to read serial port parameters!Err=4"},
        // Identity and maintenance, with faults set in the device program.
        {"", 1017, "ID Info=0x04030201; 0x0807; 0x0605; 0x0A09\n"},
        {"", 1018, "Normal APP operation mode!"},
        {"corrupt", 1017, "Failed to read ID!Err=2"},
        {"wrongcode", 1017, "Failed to read ID!Err=1"},
        {"drop 1", 1018, "Failed to read running parameters!Err=3"},
        {"refuse 7", 1062, "USB communication error!"},
        {"", 1062, "Factory reset successful!"},
        {"mode loader", 1018, "IAP upgrade mode!"},
        {"mode app", 1018, "Normal APP operation mode!"},
    };
    for (const Step& s : steps) {
      if (*s.console) QCOMPARE(device.Console(s.console), QString("ok"));
      if (s.button == 1062) w.dialogs.yesNoAnswers.push_back(true);
      w.dialogs.clear();
      w.Click(s.button);
      QCOMPARE(w.Status(), QString::fromUtf8(s.status));
      QVERIFY2(w.dialogs.messages().empty(), qPrintable(w.dialogs.texts().join('|')));
    }

    // Reset Device: the device restarts, leaves the bus and comes back.
    const int connections = device.TraceCount("tool connected");
    w.Click(1001);
    QCOMPARE(w.Status(), QString("Restart Successful!"));
    QTRY_COMPARE_WITH_TIMEOUT(w.Info(), QString("USB device disconnected!"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(w.Info(), info, 10000);
    QCOMPARE(device.TraceCount("tool connected"), connections + 1);

    // Unplugged for a while: refused with the not-found message, then back by itself.
    QCOMPARE(device.Console("unplug 1500"), QString("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(w.Info(), QString("USB device disconnected!"), 10000);
    w.dialogs.clear();
    w.Click(1017);
    QCOMPARE(w.dialogs.lastText(), QString("USB device not found!"));
    QTRY_COMPARE_WITH_TIMEOUT(w.Info(), info, 10000);
    w.Click(1018);
    QCOMPARE(w.Status(), QString("Normal APP operation mode!"));
  }

  // A window at rest sees the device close its link, also when nothing was
  // sent for a while, and says "Connected" again only once the device has
  // said who it is on a new connection: while the device refuses connections
  // it stays disconnected.
  void windowAtRestShowsADroppedLink() {
    DeviceProgram device({"--model", "Lum-Ser", "--serial", "0042", "--version", "0x0105"});
    QVERIFY2(device.started(), qPrintable(device.error()));
    Window w(device.deviceOption());
    QVERIFY2(w.dlg, qPrintable(w.error));
    const QString info = InfoText("Lum-Ser", "V1.5", "0042");
    QTRY_COMPARE_WITH_TIMEOUT(w.Info(), info, 10000);
    QVERIFY2(device.WaitForTrace("out CMD_READ_SERIAL+0x80"), qPrintable(device.Trace()));   // start-up done
    for (int round = 0; round < 4; ++round) {
      QTest::qWait(200 * round);   // at rest for a moment
      QCOMPARE(device.Console("unplug"), QString("ok"));
      QTRY_COMPARE_WITH_TIMEOUT(w.Info(), QString("USB device disconnected!"), 10000);
      // The link tries again every 250 ms and is refused: nothing changes.
      QTest::qWait(700);
      QCOMPARE(w.Info(), QString("USB device disconnected!"));
      QCOMPARE(device.Console("replug"), QString("ok"));
      QTRY_COMPARE_WITH_TIMEOUT(w.Info(), info, 10000);
    }
  }

  // A burn into the device program, a restart of the program with its state
  // file, and a read-back by a new window give the lines that were burnt.
  void burnThenReadBackAcrossARestart() {
    QTemporaryDir dir;
    const QString state = dir.filePath("device.json");
    const QString burnOk = "Send all command lines! Burning command list to device successfully!";
    CmdListRows burnt;
    {
      DeviceProgram device({"--state", state});
      QVERIFY2(device.started(), qPrintable(device.error()));
      Window w(device.deviceOption());
      QVERIFY2(w.dlg, qPrintable(w.error));
      QTRY_VERIFY_WITH_TIMEOUT(w.dlg->link().deviceOpen(), 10000);
      QTRY_COMPARE_WITH_TIMEOUT(w.dlg->worker().runState(), uint8_t{0}, 10000);
      auto* ui = w.dlg->findChild<CmdListUi*>();
      QVERIFY(ui);
      ui->WriteRow(2, CmdListRow{"55 AA 01", "300", QString(), "pump", true});
      ui->WriteRow(16, CmdListRow{"01;02 03", "20", QString(), "lamp", false});
      w.Click(1054);
      QCOMPARE(w.dialogs.texts(), QStringList{"There are 2 command lines"});
      QTRY_COMPARE_WITH_TIMEOUT(w.Status(), burnOk, 30000);
      QTRY_COMPARE_WITH_TIMEOUT(w.dlg->worker().runState(), uint8_t{0}, 10000);
      QCOMPARE(device.TraceCount("in  CMD_LIST_WRITE"), 2);
      burnt = ui->ReadRows();
    }
    DeviceProgram device({"--state", state});
    QVERIFY2(device.started(), qPrintable(device.error()));
    Window w(device.deviceOption());
    QVERIFY2(w.dlg, qPrintable(w.error));
    QTRY_VERIFY_WITH_TIMEOUT(w.dlg->link().deviceOpen(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(w.dlg->worker().runState(), uint8_t{0}, 10000);
    auto* ui = w.dlg->findChild<CmdListUi*>();
    QVERIFY(ui);
    w.Click(1056);
    QTRY_COMPARE_WITH_TIMEOUT(w.Status(), QString("Read command list completed!"), 30000);
    const CmdListRows read = ui->ReadRows();
    for (int r : {2, 16}) {
      // The read-back shows the bytes in its own tidy spacing.
      QCOMPARE(QString(read[size_t(r)].command).remove(' '), QString(burnt[size_t(r)].command).remove(' '));
      QCOMPARE(read[size_t(r)].time, burnt[size_t(r)].time);
      QCOMPARE(read[size_t(r)].checked, burnt[size_t(r)].checked);
    }
    QVERIFY(read[0].command.isEmpty());
    QCOMPARE(device.TraceCount("in  CMD_LIST_READ"), 32);
  }

  // The program restarts into its loader the way the device does: the link
  // drops, comes back, and the loader answers (for the upgrade job's path).
  void loaderRestartOverTheLink() {
    DeviceProgram device({"--model", "Key-Ser", "--off-bus-ms", "200"});
    QVERIFY2(device.started(), qPrintable(device.error()));
    LinkClient c;
    QVERIFY(c.Connect(device.port()));
    QCOMPARE(uint8_t(c.Request(CMD_READ_MODE)[3]), uint8_t{16});
    c.Send(CMD_ENTER_IAP);   // send-only: nothing comes back, the link drops
    QTRY_COMPARE_WITH_TIMEOUT(c.socket.state(), QAbstractSocket::UnconnectedState, 10000);
    // Refused while the device restarts; a new connection once it is back.
    std::unique_ptr<LinkClient> back;
    QDeadlineTimer deadline(10000);
    while (!back && !deadline.hasExpired()) {
      auto attempt = std::make_unique<LinkClient>();
      if (attempt->Connect(device.port())) back = std::move(attempt);
      else QTest::qWait(50);
    }
    QVERIFY(back);
    LinkClient& again = *back;
    QCOMPARE(uint8_t(again.Request(CMD_READ_MODE)[3]), uint8_t{15});
    QByteArray start("\xE8\x03\x00\x00Key-SerTon.kro", 18);
    start.append('\0');
    QCOMPARE(uint8_t(again.Request(CMD_UPGRADE_START, start)[3]), uint8_t{8});
    QByteArray good("\xE8\x03\x00\x00key-ser.kro", 15);
    good.append('\0');
    QCOMPARE(uint8_t(again.Request(CMD_UPGRADE_START, good)[3]), uint8_t{0});
  }

  // --state keeps what the tool wrote across a restart of the device program.
  void stateFileSurvivesARestart() {
    QTemporaryDir dir;
    const QString state = dir.filePath("device.json");
    QByteArray record(1, char(28));
    for (int i = 0; i < 28; ++i) record.append(char(0xC0 + i));
    {
      DeviceProgram device({"--state", state});
      QVERIFY2(device.started(), qPrintable(device.error()));
      LinkClient c;
      QVERIFY(c.Connect(device.port()));
      QCOMPARE(c.identity.value("product").toString(), QString("LumKey-SerTonReg"));
      const QByteArray a = c.Request(CMD_WRITE_SERIAL, record);
      QCOMPARE(a.size(), kReportSize);
      QCOMPARE(uint8_t(a[1]), ResponseCode(CMD_WRITE_SERIAL));
      QCOMPARE(uint8_t(a[3]), uint8_t(0));
    }
    QVERIFY(QFile::exists(state));
    DeviceProgram again({"--state", state});
    QVERIFY2(again.started(), qPrintable(again.error()));
    LinkClient c;
    QVERIFY(c.Connect(again.port()));
    const QByteArray a = c.Request(CMD_READ_SERIAL);
    QCOMPARE(a.mid(3, 30), QByteArray(1, 0) + record);

    // A damaged state file is refused with an error, not replaced.
    QFile f(state);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{ damaged");
    f.close();
    DeviceProgram refused({"--state", state});
    QVERIFY(!refused.started());
    QTRY_COMPARE_WITH_TIMEOUT(refused.process().state(), QProcess::NotRunning, 10000);
    QCOMPARE(refused.process().exitCode(), 2);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("{ damaged"));
  }
};

QTEST_MAIN(EndToEndTest)
#include "e2e_test.moc"
