// The device's part of the main window against the virtual device: the
// maintenance buttons, hot-plug (in process and over the virtual TCP link),
// model gating, and the hint for a device that cannot be opened.
#include <QCheckBox>
#include <QComboBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QProcess>

#include "app/dalvo_dlg.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/transports.h"
#include "device/ui/controls.h"
#include "device/ui/device_ui.h"
#include "support/recording_dialogs.h"
#include "unit/device/device_process.h"
#include "unit/device/scripted_transport.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/tcp_server.h"
#include "virtualdevice/virtual_device.h"
#include "support/test_window.h"

using namespace dalvo;

namespace {

const QString kInfo = QStringLiteral("USB device Connected-OK！\nModel：LumKey-SerTonReg V1.5\nSN: 0001");

struct Rig {
  std::shared_ptr<vdev::VirtualDevice> device;
  test::RecordingDialogs dialogs;
  QTemporaryDir dir;
  std::unique_ptr<CDalvoDlg> dlg;

  explicit Rig(double scale = 0.05, vdev::Identity id = {}, std::unique_ptr<HidTransport> transport = nullptr) {
    vdev::Timing timing;
    timing.offBusMs = 0;   // a restarted device stays on the bus in these tests
    device = std::make_shared<vdev::VirtualDevice>(id, timing);
    dlg = test::MakeWindow(transport ? std::move(transport) : vdev::MakeInProcessTransport(device), &dialogs,
                           dir.path(), scale);
  }
  void Start() {
    dlg->Startup();
    device->clearReceived();
    dialogs.clear();
  }
  QWidget* w() const { return dlg.get(); }
  QString Status() const { return Ctl<QPlainTextEdit>(w(), 1000)->toPlainText(); }
  QString Info() const { return Ctl<QPlainTextEdit>(w(), 1007)->toPlainText(); }
  void Click(int id) const { Ctl<QPushButton>(w(), id)->click(); }
};

}  // namespace

class DeviceWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void maintenanceCommands_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("status");
    const QString idOk = QStringLiteral("ID Info=0x0672FF48; 0x3039; 0x4857; 0x1234\n");
    const QString comm = QStringLiteral("USB communication error!");
    QTest::newRow("id") << 1017 << "" << idOk;
    QTest::newRow("id no answer") << 1017 << "drop" << "Failed to read ID!Err=3";
    QTest::newRow("id damaged") << 1017 << "corrupt" << "Failed to read ID!Err=2";
    QTest::newRow("id foreign") << 1017 << "wrong" << "Failed to read ID!Err=1";
    QTest::newRow("mode") << 1018 << "" << "Normal APP operation mode!";
    QTest::newRow("mode loader") << 1018 << "loader" << "IAP upgrade mode!";
    QTest::newRow("mode no answer") << 1018 << "drop" << "Failed to read running parameters!Err=3";
    QTest::newRow("mode damaged") << 1018 << "corrupt" << "Failed to read running parameters!Err=2";
    QTest::newRow("mode foreign") << 1018 << "wrong" << "Failed to read running parameters!Err=1";
    QTest::newRow("restart") << 1001 << "" << "Restart Successful!";
    QTest::newRow("restart no answer") << 1001 << "drop" << comm;
    QTest::newRow("restart damaged") << 1001 << "corrupt" << comm;
    QTest::newRow("restart foreign") << 1001 << "wrong" << comm;
    QTest::newRow("restart refused") << 1001 << "refuse" << comm;
    QTest::newRow("factory") << 1062 << "" << "Factory reset successful!";
    QTest::newRow("factory no answer") << 1062 << "drop" << comm;
    QTest::newRow("factory damaged") << 1062 << "corrupt" << comm;
    QTest::newRow("factory foreign") << 1062 << "wrong" << comm;
    QTest::newRow("factory refused") << 1062 << "refuse" << comm;
  }
  void maintenanceCommands() {
    QFETCH(int, button);
    QFETCH(QString, fault);
    QFETCH(QString, status);
    Rig rig;
    rig.Start();
    if (fault == "drop") rig.device->DropNext(1);
    if (fault == "corrupt") rig.device->CorruptNext(1);
    if (fault == "wrong") rig.device->WrongCodeNext(1);
    if (fault == "refuse") rig.device->RefuseNext(1);
    if (fault == "loader") rig.device->SetMode(vdev::kModeLoader);
    rig.dialogs.yesNoAnswers.push_back(true);
    rig.Click(button);
    QCOMPARE(rig.Status(), status);
    QVERIFY(rig.dialogs.texts().isEmpty());   // outcomes never reach a message box
    QCOMPARE(rig.device->received().size(), size_t{1});
  }

  void restartWaitsFiveAttemptsIdentityReadOne() {
    // Read attempts of 20 ms; the answer comes 50 ms late: within the five
    // attempts of the restart, after the one attempt of the identity read.
    Rig rig(0.2);
    rig.Start();
    rig.device->LateNext(50);
    rig.Click(1001);
    QCOMPARE(rig.Status(), QStringLiteral("Restart Successful!"));
    rig.device->LateNext(50);
    rig.Click(1017);
    QCOMPARE(rig.Status(), QStringLiteral("Failed to read ID!Err=3"));
  }

  void modeOutsideTheTableLeavesTheStatus() {
    Rig rig;
    rig.Start();
    rig.dlg->context().SetStatus(QStringLiteral("before"));
    rig.device->SetMode(0x33);
    rig.Click(1018);
    QCOMPARE(rig.Status(), QStringLiteral("before"));
    QCOMPARE(rig.dlg->worker().mcuMode.load(), MCU_MODE_APP);   // the upgrade's record stays
  }

  void factoryResetAnsweredNoSendsNothing() {
    Rig rig;
    rig.Start();
    const QString before = rig.Status();   // the start-up's settings read
    rig.dialogs.yesNoAnswers.push_back(false);
    rig.Click(1062);
    QCOMPARE(rig.dialogs.questions.size(), size_t{1});
    QCOMPARE(rig.dialogs.questions[0].caption, QStringLiteral("USB Device DMX512+Uart+MIDI+SW Configure"));
    QVERIFY(rig.device->received().empty());
    QCOMPARE(rig.Status(), before);
  }

  void guardsRefuseWithTheStandardCaption() {
    Rig rig;
    rig.Start();
    // Live DMX output with nothing to send: the worker sleeps and sends nothing.
    rig.dlg->state().ClearDmxState();
    rig.dlg->worker().SetRunState(kRunLiveOutput);
    rig.Click(1017);
    rig.dlg->worker().SetRunState(kRunIdle);
    rig.device->Unplug();
    QTRY_COMPARE(rig.Info(), QStringLiteral("USB device disconnected!"));
    rig.Click(1018);
    const auto shown = rig.dialogs.messages();
    QCOMPARE(shown.size(), size_t{2});
    QCOMPARE(shown[0].text, QStringLiteral("Running...!!! Operation not allowed!!!"));
    QCOMPARE(shown[1].text, QStringLiteral("USB device not found!"));
    for (const auto& m : shown) QCOMPARE(m.caption, QStringLiteral("USB Device DMX512+Uart+MIDI+SW Configure"));
    QVERIFY(rig.device->received().empty());
  }

  void resetWithoutDeviceStillClearsTheRunState() {
    Rig rig;
    rig.device->Unplug();
    rig.Start();
    QCOMPARE(rig.Info(), QStringLiteral("USB device not Found!"));
    rig.dlg->worker().upgradeStep = 3;
    rig.dlg->worker().SetRunState(kRunUpgrade);
    rig.Click(1001);
    QCOMPARE(rig.dlg->worker().runState(), uint8_t{kRunIdle});
    QCOMPARE(rig.dlg->worker().upgradeStep.load(), uint8_t{0});
    QCOMPARE(rig.dialogs.lastText(), QStringLiteral("USB device not found!"));
  }

  void resetStopsARunningJob() {
    Rig rig(0.2);
    // A job that streams frames for as long as it may, as the long jobs do.
    DeviceWorker& worker = rig.dlg->worker();
    DeviceLink& link = rig.dlg->link();
    Pacing& pacing = rig.dlg->pacing();
    worker.SetJob(kRunBurnList, [&] {
      while (worker.JobMayContinue(kRunBurnList)) {
        const uint8_t p[] = {1, 0, 7};
        link.Send(CMD_DMX_WRITE, p);
        pacing.Pause(10);
      }
      return DeviceWorker::kPauseDefault;
    });
    rig.Start();
    worker.SetRunState(kRunBurnList);
    QTRY_VERIFY(rig.device->receivedWithCode(CMD_DMX_WRITE).size() >= 3);
    rig.Click(1001);
    QCOMPARE(rig.Status(), QStringLiteral("Restart Successful!"));
    QCOMPARE(worker.runState(), uint8_t{kRunIdle});
    // Nothing of the job after the restart command.
    const auto all = rig.device->received();
    QVERIFY(!all.empty());
    QCOMPARE(all.back()[1], CMD_RESTART);
  }

  void upgradeHandOverFollowsTheDeviceThroughItsRestart() {
    Rig rig;
    vdev::Timing timing;
    timing.restartDelayMs = 5;
    timing.offBusMs = 60;   // the device restarts into its loader and is away meanwhile
    rig.device->SetTiming(timing);
    DeviceWorker& worker = rig.dlg->worker();
    std::atomic<int> transfers{0};
    std::atomic<bool> openDuringTransfer{false};
    worker.SetJob(kRunUpgrade, [&] {
      openDuringTransfer = rig.dlg->link().deviceOpen();
      ++transfers;
      return DeviceWorker::kPauseDefault;
    });
    rig.Start();
    worker.mcuMode = MCU_MODE_APP;
    worker.SetRunState(kRunUpgrade);
    QTRY_COMPARE(worker.runState(), uint8_t{kRunIdle});
    QCOMPARE(transfers.load(), 1);
    QVERIFY(openDuringTransfer.load());
    QCOMPARE(worker.mcuMode.load(), MCU_MODE_IAP);
    QCOMPARE(rig.device->mode(), vdev::kModeLoader);
    // Asked into its loader (once per pass until it restarted), then re-found.
    QVERIFY(!rig.device->receivedWithCode(CMD_ENTER_IAP).empty());
    QVERIFY(rig.device->receivedWithCode(CMD_READ_MODE).size() >= 2);
    QCOMPARE(rig.Info(), kInfo);
  }

  void unplugAndReplugInProcess() {
    Rig rig;
    rig.Start();
    QCOMPARE(rig.Info(), kInfo);
    rig.dlg->state().fullSendPending = 0;
    rig.device->Unplug();
    QTRY_COMPARE(rig.Info(), QStringLiteral("USB device disconnected!"));
    QVERIFY(!rig.dlg->link().deviceOpen());
    rig.Click(1017);
    QCOMPARE(rig.dialogs.lastText(), QStringLiteral("USB device not found!"));
    rig.device->Replug();
    QTRY_COMPARE(rig.Info(), kInfo);
    QVERIFY(rig.dlg->link().deviceOpen());
    QCOMPARE(rig.dlg->state().fullSendPending.load(), uint8_t{1});
    QCOMPARE(rig.dlg->state().chunkIndex.load(), uint16_t{0});
    rig.Click(1018);
    QCOMPARE(rig.Status(), QStringLiteral("Normal APP operation mode!"));
  }

  void unplugAndReplugOverTheVirtualLink() {
    // The device program serves the link from its own process.
    // It restarts the moment it has answered "Reset Device".
    test::DeviceProcess device;
    const auto port = static_cast<quint16>(device.Start(DALVO_VIRTUAL_DEVICE, {"--restart-delay-ms", "0"}));
    QVERIFY(port != 0);
    auto console = [&](const char* line) { QCOMPARE(QString::fromStdString(device.Console(line)), QStringLiteral("ok")); };

    test::RecordingDialogs dialogs;
    QTemporaryDir dir;
    // Real read waits over a real socket.
    auto window = test::MakeWindow(MakeTcpTransport(QStringLiteral("127.0.0.1"), port), &dialogs, dir.path(), 1.0);
    CDalvoDlg& dlg = *window;
    auto info = [&] { return Ctl<QPlainTextEdit>(&dlg, 1007)->toPlainText(); };
    auto status = [&] { return Ctl<QPlainTextEdit>(&dlg, 1000)->toPlainText(); };
    dlg.Startup();
    // The link connects on its own thread and the device is taken up when it
    // has; its notifications need nothing of the platform.
    QTRY_COMPARE_WITH_TIMEOUT(info(), kInfo, 10000);
    QVERIFY(dialogs.texts().isEmpty() || !dialogs.texts().contains("RegisterDevice Err!"));
    QCOMPARE(dlg.link().devicePath(), TcpDevicePath(QStringLiteral("127.0.0.1"), port));
    dialogs.clear();
    Ctl<QPushButton>(&dlg, 1018)->click();
    QCOMPARE(status(), QStringLiteral("Normal APP operation mode!"));

    console("unplug");
    QTRY_COMPARE_WITH_TIMEOUT(info(), QStringLiteral("USB device disconnected!"), 10000);
    Ctl<QPushButton>(&dlg, 1017)->click();
    QCOMPARE(dialogs.lastText(), QStringLiteral("USB device not found!"));
    console("replug");
    QTRY_COMPARE_WITH_TIMEOUT(info(), kInfo, 10000);
    Ctl<QPushButton>(&dlg, 1017)->click();
    QCOMPARE(status(), QStringLiteral("ID Info=0x0672FF48; 0x3039; 0x4857; 0x1234\n"));

    // Its answer to "Reset Device" came before it left: the restart succeeded,
    // and the next request, once it is back, gets its own answer.
    Ctl<QPushButton>(&dlg, 1001)->click();
    QCOMPARE(status(), QStringLiteral("Restart Successful!"));
    QTRY_COMPARE_WITH_TIMEOUT(info(), QStringLiteral("USB device disconnected!"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(info(), kInfo, 10000);
    Ctl<QPushButton>(&dlg, 1018)->click();
    QCOMPARE(status(), QStringLiteral("Normal APP operation mode!"));
  }

  void modelGatingFollowsTheDevice() {
    vdev::Identity keySer;
    keySer.product = QStringLiteral("Key-Ser");
    Rig rig(0.05, keySer);
    // The settings read at the end of start-up sets the function check boxes
    // and the groups they switch: give the device the settings a switch-only
    // model holds (switch inputs on, everything else off).
    vdev::StoredState stored = rig.device->state();
    stored.serial[0] = 0x08;
    rig.device->SetState(stored);
    rig.Start();
    auto enabled = [&](int id) { return Ctl<QWidget>(rig.w(), id)->isEnabled(); };
    auto checked = [&](int id) { return Ctl<QCheckBox>(rig.w(), id)->isChecked(); };
    QVERIFY(checked(1072) && !enabled(1072));
    QVERIFY(!checked(1074) && !enabled(1074));
    for (int id : {1020, 1102, 1103, 1045}) QVERIFY(!enabled(id));
    for (int id : {1070, 1071, 1073}) QVERIFY(!checked(id) && !enabled(id));

    // The device comes back as model 7: everything enabled but 1074 (checked);
    // 1072 keeps the check model 2 gave it.
    vdev::Identity full;
    rig.device->SetIdentity(full);
    rig.device->Unplug();
    QTRY_COMPARE(rig.Info(), QStringLiteral("USB device disconnected!"));
    rig.device->Replug();
    QTRY_COMPARE(rig.Info(), kInfo);
    for (int id : {1020, 1070, 1045, 1071, 1072, 1073, 1102, 1103}) QVERIFY2(enabled(id), qPrintable(QString::number(id)));
    QVERIFY(checked(1074) && !enabled(1074));
    QVERIFY(checked(1072));
  }

  void unknownProductChangesNoControl() {
    vdev::Identity odd;
    odd.product = QStringLiteral("Lum-Ser ");
    Rig rig(0.05, odd);
    Ctl<QCheckBox>(rig.w(), 1071)->setChecked(true);
    Ctl<QWidget>(rig.w(), 1103)->setEnabled(false);
    rig.Start();
    QVERIFY(rig.dlg->link().deviceOpen());
    QVERIFY(Ctl<QCheckBox>(rig.w(), 1071)->isChecked());
    QVERIFY(Ctl<QCheckBox>(rig.w(), 1071)->isEnabled());
    QVERIFY(!Ctl<QWidget>(rig.w(), 1103)->isEnabled());
  }

  void deviceWithoutAccessIsNamedWithTheFix() {
    auto transport = std::make_unique<test::ScriptedTransport>();
    transport->SetInterfaces({test::FamilyInterface("/dev/hidraw5", "Lum-Ser")});
    transport->FailOpen("/dev/hidraw5");
    Rig rig(0.05, {}, std::move(transport));
    rig.dlg->Startup();
    QCOMPARE(rig.Info(), QStringLiteral("USB device not Found!"));
    QVERIFY(!rig.dlg->link().deviceOpen());
    const QString status = rig.Status();
    QVERIFY2(status.contains("/dev/hidraw5"), qPrintable(status));
#if defined(Q_OS_LINUX)
    QVERIFY2(status.contains("70-dalvo-config.rules") && status.contains("udevadm"), qPrintable(status));
#endif
  }
};

QTEST_MAIN(DeviceWindowTest)
#include "test_device_window.moc"
