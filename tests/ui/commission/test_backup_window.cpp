// Whole-device backup and restore through the real main window's Device menu,
// against in-process emulated devices; and the backup offered before a
// factory reset and before a firmware upgrade.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/dalvo_dlg.h"
#include "cmdlist/ui/cmdlist_ui.h"
#include "commission/device_backup.h"
#include "device/frame.h"
#include "device/ui/controls.h"
#include "firmware/ui/upgrade_ui.h"
#include "support/random_device_state.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;


namespace {

constexpr int kJobTimeoutMs = 30000;

vdev::StoredState TestedState() {
  vdev::StoredState s = vdev::StoredState::Factory();
  s.serial[4] = 0x00;   // 115200 baud
  s.serial[5] = 0xC2;
  s.serial[6] = 0x01;
  s.serial[12] = 42;    // RS485 address
  s.serial[20] = 0x5A;  // a reserved byte
  s.switches = {0x21, 2, 3, 0x00, 4, 0, 0x01, 5, 6};
  s.dmxToUart[18] = 200;
  s.modbusMaster[0] = 9;
  s.lines[0] = {2, 1, 100, 0, 3, 0x55, 0xAA, 0x01, 2, 0x10, 0x20};
  s.lines[6] = {1, 0, 0x10, 0x27, 4, 1, 2, 3, 4};
  return s;
}

}  // namespace

class BackupWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  test::RecordingDialogs dialogs_;

  struct Rig {
    std::shared_ptr<vdev::VirtualDevice> device;
    std::unique_ptr<CDalvoDlg> dlg;
    QString status() const { return Ctl<QPlainTextEdit>(dlg.get(), 1000)->toPlainText(); }
    void trigger(const char* action) const { dlg->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
  };

  Rig makeWindow(double pace = 0.05) {
    Rig r;
    r.device = std::make_shared<vdev::VirtualDevice>();
    r.dlg = test::StartWindow(vdev::MakeInProcessTransport(r.device), &dialogs_, dir_.path(), pace);
    return r;
  }

  // Waits until the worker is idle again and the window has taken the job's
  // outcome (the progress dialog is gone).
  static bool waitForJob(const Rig& r) {
    return QTest::qWaitFor(
        [&] {
          return r.dlg->worker().runState() == 0 &&
                 !r.dlg->findChild<QProgressDialog*>(QStringLiteral("backupProgress"));
        },
        kJobTimeoutMs);
  }

  QString backUp(const Rig& r, const QString& name) {
    const QString path = dir_.filePath(name);
    dialogs_.fileAnswers.push_back(path);
    r.trigger("backupAction");
    if (!waitForJob(r)) return {};
    return path;
  }

 private slots:
  void init() { dialogs_.clear(); dialogs_.yesNoAnswers.clear(); dialogs_.fileAnswers.clear(); }

  void backupOfOneWindowRestoredThroughAnother() {
    Rig a = makeWindow();
    a.device->SetState(TestedState());
    QVERIFY(a.dlg->link().deviceOpen());
    auto* list = a.dlg->findChild<CmdListUi*>();
    QVERIFY(list);
    // The window's list holds the line's commands with a remark: the backup keeps it.
    list->WriteRow(0, {QStringLiteral("55 AA 01 ;10 20 "), QStringLiteral("100"), QString(), QStringLiteral("fog on"), true});

    const QString path = backUp(a, QStringLiteral("box1.ini"));
    QVERIFY(QFile::exists(path));
    QVERIFY2(a.status().startsWith(QStringLiteral("The device was backed up to")), qPrintable(a.status()));
    QCOMPARE(dialogs_.lastDialogTitle, QStringLiteral("Back up device"));
    commission::DeviceBackup backup;
    QString error;
    QVERIFY2(commission::LoadBackupFile(path, &backup, &error), qPrintable(error));
    QCOMPARE(backup.identity.model, a.device->identity().product);
    QCOMPARE(backup.rows[0].remark, QStringLiteral("fog on"));
    QCOMPARE(backup.records.serial.rs485Address, 42);

    Rig b = makeWindow();
    QVERIFY(b.dlg->link().deviceOpen());
    dialogs_.fileAnswers.push_back(path);
    b.trigger("restoreAction");
    QVERIFY(waitForJob(b));
    QVERIFY2(b.status().endsWith(QStringLiteral("everything matches.")), qPrintable(b.status()));
    const vdev::StoredState sa = a.device->state(), sb = b.device->state();
    QCOMPARE(sb.serial, sa.serial);
    QCOMPARE(sb.switches, sa.switches);
    QCOMPARE(sb.dmxToUart, sa.dmxToUart);
    QCOMPARE(sb.modbusMaster, sa.modbusMaster);
    QCOMPARE(sb.lines, sa.lines);
    // The restored lines and their remarks show in the second window's list.
    const CmdListRows rows = b.dlg->findChild<CmdListUi*>()->ReadRows();
    QCOMPARE(rows[0].remark, QStringLiteral("fog on"));
    QCOMPARE(rows[6].command.trimmed(), QStringLiteral("01 02 03 04"));
    // And its settings groups were read again: the fields show the restored values.
    QCOMPARE(Ctl<QLineEdit>(b.dlg.get(), 1021)->text(), QStringLiteral("42"));
    QCOMPARE(Ctl<QLineEdit>(b.dlg.get(), 1014)->text(), QStringLiteral("200"));
    QVERIFY(dialogs_.messages().empty());
  }

  // Values the window's controls cannot show (a key mode with scene 7 or bit 1,
  // flags with bits 6 and 7) are backed up and restored through the windows
  // unchanged; the restored window shows the nearest state of its controls.
  void whateverTheDeviceHoldsIsRestoredUnchanged() {
    std::mt19937 rng(42);
    for (int n = 0; n < 4; ++n) {
      Rig a = makeWindow(0.01), b = makeWindow(0.01);
      vdev::StoredState state = test::RandomDeviceState(rng, a.device->areaLimit());
      state.serial[0] = 0xBD;
      state.switches[0] = 0xE0;   // K1: start "Off", "On" scene 7, "Off" scene 0
      state.switches[6] = 0x02;   // K3: bit 1
      a.device->SetState(state);
      QVERIFY(a.dlg->link().deviceOpen() && b.dlg->link().deviceOpen());
      dialogs_.clear();
      const QString path = backUp(a, QStringLiteral("any%1.ini").arg(n));
      QVERIFY2(a.status().startsWith(QStringLiteral("The device was backed up to")), qPrintable(a.status()));
      dialogs_.fileAnswers.push_back(path);
      b.trigger("restoreAction");
      QVERIFY(waitForJob(b));
      // (The groups read again after the restore may show the fields' own rules,
      // e.g. for an interval the field does not take: the read's behaviour.)
      QVERIFY2(b.status().endsWith(QStringLiteral("everything matches.")), qPrintable(b.status()));
      for (const QString& text : dialogs_.texts())
        QVERIFY2(!text.contains(QStringLiteral("Restoring")) && !text.contains(QStringLiteral("differs")), qPrintable(text));
      const vdev::StoredState got = b.device->state();
      QCOMPARE(got.serial, state.serial);
      QCOMPARE(got.switches, state.switches);
      QCOMPARE(got.dmxToUart, state.dmxToUart);
      QVERIFY(std::equal(state.modbusMaster.begin(), state.modbusMaster.end() - 1, got.modbusMaster.begin()));
      QCOMPARE(got.lines, state.lines);
      QCOMPARE(Ctl<QComboBox>(b.dlg.get(), 1109)->currentIndex(), 0);   // "On" scene 7: "Null"
      QCOMPARE(Ctl<QComboBox>(b.dlg.get(), 1046)->currentIndex(), 0);
      QCOMPARE(Ctl<QComboBox>(b.dlg.get(), 1020)->currentIndex(), 1);   // bit 0 of 0xBD
      QVERIFY(Ctl<QCheckBox>(b.dlg.get(), 1073)->isChecked());
    }
  }

  void badOrForeignFilesWriteNothing() {
    Rig a = makeWindow();
    const QString good = backUp(a, QStringLiteral("good.ini"));
    QVERIFY(QFile::exists(good));
    QFile in(good);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(in.readAll());

    auto variant = [&](const QString& name, const QString& from, const QString& to) {
      QString t = text;
      t.replace(from, to);
      QFile out(dir_.filePath(name));
      out.open(QIODevice::WriteOnly);
      out.write(t.toUtf8());
      return out.fileName();
    };
    const QString damaged = variant(QStringLiteral("damaged.ini"), QStringLiteral("StartByte=1"), QStringLiteral("StartByte=x"));
    const QString foreign = variant(QStringLiteral("foreign.ini"), QStringLiteral("Model=LumKey-SerTonReg"),
                                    QStringLiteral("Model=Key-Ser"));

    Rig b = makeWindow();
    dialogs_.clear();
    dialogs_.fileAnswers.push_back(damaged);
    b.trigger("restoreAction");
    QVERIFY(waitForJob(b));
    QCOMPARE(dialogs_.messages().size(), size_t{1});
    QVERIFY2(dialogs_.lastText().contains(QStringLiteral("BYTE_STREAM/StartByte")), qPrintable(dialogs_.lastText()));
    QVERIFY(dialogs_.lastText().contains(QStringLiteral("Nothing was written to the device.")));

    dialogs_.fileAnswers.push_back(foreign);
    dialogs_.yesNoAnswers.push_back(false);   // not into another model
    b.trigger("restoreAction");
    QVERIFY(waitForJob(b));
    QCOMPARE(dialogs_.questions.size(), size_t{1});
    QVERIFY(dialogs_.questions.back().text.contains(QStringLiteral("Key-Ser")));
    for (uint8_t code : {CMD_WRITE_SERIAL, CMD_WRITE_SWITCH, CMD_SET_DMX_TO_UART, CMD_WRITE_MODBUS_MASTER,
                         CMD_LIST_BEGIN, CMD_LIST_WRITE})
      QVERIFY2(b.device->receivedWithCode(code).empty(), CommandName(code));

    // Confirmed, the foreign file is written.
    dialogs_.fileAnswers.push_back(foreign);
    dialogs_.yesNoAnswers.push_back(true);
    b.trigger("restoreAction");
    QVERIFY(waitForJob(b));
    QVERIFY2(b.status().endsWith(QStringLiteral("everything matches.")), qPrintable(b.status()));
  }

  void cancelStopsTheJob() {
    // At the real pace a whole read takes well over 300 ms (10 ms per line).
    Rig a = makeWindow(1.0);
    const QString path = dir_.filePath(QStringLiteral("cancelled.ini"));
    dialogs_.fileAnswers.push_back(path);
    a.trigger("backupAction");
    auto* progress = a.dlg->findChild<QProgressDialog*>(QStringLiteral("backupProgress"));
    QVERIFY(progress);
    QCOMPARE(progress->maximum(), 36);
    QPushButton* cancel = progress->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    cancel->click();
    QVERIFY(waitForJob(a));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(a.status(), QStringLiteral("The backup was cancelled; no file was written."));
    QVERIFY(dialogs_.messages().empty());
    QVERIFY(a.device->receivedWithCode(CMD_LIST_READ).size() < 32);
    QVERIFY(!a.dlg->findChild<QProgressDialog*>(QStringLiteral("backupProgress")));
  }

  void factoryResetOffersABackupFirst() {
    Rig a = makeWindow();
    a.device->SetState(TestedState());
    const QString path = dir_.filePath(QStringLiteral("before-reset.ini"));
    dialogs_.yesNoAnswers = {true, true};   // reset: yes; back up first: yes
    dialogs_.fileAnswers.push_back(path);
    Ctl<QPushButton>(a.dlg.get(), 1062)->click();
    QVERIFY(waitForJob(a));
    QVERIFY(QTest::qWaitFor([&] { return !a.device->receivedWithCode(CMD_FACTORY_RESET).empty(); }, kJobTimeoutMs));
    QCOMPARE(dialogs_.questions.size(), size_t{2});
    commission::DeviceBackup backup;
    QVERIFY(commission::LoadBackupFile(path, &backup, nullptr));
    QCOMPARE(backup.records.serial.rs485Address, 42);   // what the device held before the reset
    QCOMPARE(a.device->state().serial, vdev::StoredState::Factory().serial);
    QVERIFY2(dialogs_.messages().empty(), qPrintable(dialogs_.texts().join(u'|')));   // no "Running..." in between
    QCOMPARE(a.status(), QStringLiteral("Factory reset successful!"));

    // A backup that cannot be saved stops the reset.
    Rig b = makeWindow();
    dialogs_.yesNoAnswers = {true, true};
    dialogs_.fileAnswers.push_back(dir_.filePath(QStringLiteral("no/such/folder/x.ini")));
    Ctl<QPushButton>(b.dlg.get(), 1062)->click();
    QVERIFY(waitForJob(b));
    QVERIFY(dialogs_.lastText().startsWith(QStringLiteral("Backing up the device failed:")));
    QVERIFY(b.device->receivedWithCode(CMD_FACTORY_RESET).empty());
  }

  void upgradeOffersABackupThatCanBeTurnedOff() {
    Rig a = makeWindow();
    auto* upgrade = a.dlg->findChild<UpgradeUi*>();
    QVERIFY(upgrade);
    upgrade->m_firmwarePath = dir_.filePath(QStringLiteral("missing.kro"));   // the start fails later on: no upgrade runs
    dialogs_.yesNoAnswers = {false};
    Ctl<QPushButton>(a.dlg.get(), 1002)->click();
    QCOMPARE(dialogs_.questions.size(), size_t{1});
    QVERIFY(dialogs_.questions.back().text.contains(QStringLiteral("before the firmware upgrade")));
    QVERIFY(QTest::qWaitFor([&] { return !upgrade->startPending(); }, kJobTimeoutMs));

    // Turned off in the menu, and kept for the next start of the program.
    a.dlg->findChild<QAction*>(QStringLiteral("offerBackupAction"))->setChecked(false);
    Ctl<QPushButton>(a.dlg.get(), 1002)->click();
    QCOMPARE(dialogs_.questions.size(), size_t{1});
    QVERIFY(QTest::qWaitFor([&] { return !upgrade->startPending(); }, kJobTimeoutMs));
    Rig again = makeWindow();
    auto* upgrade2 = again.dlg->findChild<UpgradeUi*>();
    upgrade2->m_firmwarePath = upgrade->m_firmwarePath;
    Ctl<QPushButton>(again.dlg.get(), 1002)->click();
    QCOMPARE(dialogs_.questions.size(), size_t{1});
    QVERIFY(!again.dlg->findChild<QAction*>(QStringLiteral("offerBackupAction"))->isChecked());
    a.dlg->findChild<QAction*>(QStringLiteral("offerBackupAction"))->setChecked(true);
  }
};

QTEST_MAIN(BackupWindowTest)
#include "test_backup_window.moc"
