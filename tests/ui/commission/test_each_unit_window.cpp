// Device > "Restore each converter plugged in..." in the real main window, with
// three emulated converters on one in-process bus that arrive one after
// another: the running table, the summary, and the window's own search kept
// out of the way until the loop is stopped.
#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

#include "app/dalvo_dlg.h"
#include "cmdlist/cmd_list_jobs.h"
#include "commission/device_backup.h"
#include "commission/device_jobs.h"
#include "common/pacing.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/ui/controls.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;


namespace {

constexpr int kTimeoutMs = 30000;

vdev::Identity Id(const char* model, const char* serial) {
  vdev::Identity id;
  id.product = QString::fromLatin1(model);
  id.serial = QString::fromLatin1(serial);
  return id;
}

vdev::StoredState MasterState() {
  vdev::StoredState s = vdev::StoredState::Factory();
  s.serial[4] = 0x00;   // 115200 baud
  s.serial[5] = 0xC2;
  s.serial[6] = 0x01;
  s.serial[12] = 42;
  s.modbusMaster = {9, 0x10, 0x00, 12, 1, 0xE8, 0x03, 0};
  s.lines[0] = {2, 1, 100, 0, 3, 0x55, 0xAA, 0x01, 2, 0x10, 0x20};
  s.lines[4] = {1, 0, 0x10, 0x27, 4, 1, 2, 3, 4};
  return s;
}

bool HoldsMaster(const vdev::VirtualDevice& d) {
  const vdev::StoredState s = d.state(), m = MasterState();
  return s.serial == m.serial && s.switches == m.switches && s.dmxToUart == m.dmxToUart &&
         s.modbusMaster == m.modbusMaster && s.lines == m.lines;
}

// The backup of a tested converter, saved as the window's backup would be.
bool SaveMasterBackup(const QString& path) {
  auto master = std::make_shared<vdev::VirtualDevice>(Id("Lum-Ser", "M-1"));
  master->SetState(MasterState());
  Pacing pacing{0.02};
  DeviceLink link(vdev::MakeInProcessTransport(master), pacing);
  DeviceWorker worker(link, pacing);
  CmdLineTable table;
  CmdListJobs lists(link, worker, table, {});
  commission::DeviceJobs jobs(link, lists);
  commission::DeviceBackup backup;
  QString error;
  return link.FindDevice().opened && jobs.ReadDevice(&backup, {}, [] { return true; }, {}, &error) &&
         commission::SaveBackupFile(path, backup, &error);
}

QStringList Row(QTableWidget* table, int row) {
  QStringList out;
  for (int c = 1; c < table->columnCount(); ++c) out << table->item(row, c)->text();
  return out;
}

}  // namespace

class EachUnitWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  test::RecordingDialogs dialogs_;

 private slots:
  void unitsArriveOneAfterAnother() {
    const QString backupPath = dir_.filePath(QStringLiteral("fleet.ini"));
    QVERIFY(SaveMasterBackup(backupPath));
    std::vector<std::shared_ptr<vdev::VirtualDevice>> units{
        std::make_shared<vdev::VirtualDevice>(Id("Lum-Ser", "0001")),
        std::make_shared<vdev::VirtualDevice>(Id("Key-Ser", "0002")),
        std::make_shared<vdev::VirtualDevice>(Id("Lum-Ser", "0003"))};
    units[1]->Unplug(0);
    units[2]->Unplug(0);
    auto dlg = test::StartWindow(vdev::MakeInProcessBus(units), &dialogs_, dir_.path(), 0.05);
    auto info = [&] { return Ctl<QPlainTextEdit>(dlg.get(), 1007)->toPlainText(); };
    auto status = [&] { return Ctl<QPlainTextEdit>(dlg.get(), 1000)->toPlainText(); };
    QVERIFY(dlg->link().deviceOpen());

    dialogs_.fileAnswers.push_back(backupPath);
    dialogs_.yesNoAnswers.push_back(true);
    auto* action = dlg->findChild<QAction*>(QStringLiteral("restoreEachAction"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Restore each converter plugged in..."));
    action->trigger();
    QCOMPARE(dialogs_.questions.size(), std::size_t{1});
    QVERIFY2(dialogs_.questions[0].text.startsWith(QStringLiteral("Every Lum-Ser attached now")),
             qPrintable(dialogs_.questions[0].text));

    auto* box = dlg->findChild<QDialog*>(QStringLiteral("eachUnitDialog"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    auto* table = box->findChild<QTableWidget*>(QStringLiteral("eachTable"));
    auto* summary = box->findChild<QLabel*>(QStringLiteral("eachSummary"));
    auto* state = box->findChild<QLabel*>(QStringLiteral("eachState"));
    auto* stop = box->findChild<QPushButton*>(QStringLiteral("eachStop"));
    QVERIFY(table && summary && state && stop);
    auto rowsAre = [&](int n) { return QTest::qWaitFor([&] { return table->rowCount() == n; }, kTimeoutMs); };

    // The unit attached at the start is served first.
    QVERIFY(rowsAre(1));
    QCOMPARE(Row(table, 0), (QStringList{"0001", "Lum-Ser", "done"}));

    // Another model: skipped, and not even asked anything.
    units[1]->Replug();
    QVERIFY(rowsAre(2));
    QCOMPARE(Row(table, 1), (QStringList{"0002", "Key-Ser", "skipped: another model"}));
    QVERIFY(units[1]->received().empty());
    // The window's own search has not opened the newcomer.
    QCOMPARE(info(), QStringLiteral("Restoring each converter plugged in (Device menu)."));

    // The third is pulled out in the middle of its burn: failed, with the reason.
    std::atomic<int> stores{0};
    units[2]->SetStoreListener([&] {
      if (++stores == 5) units[2]->Unplug(0);   // the four groups and one line written
    });
    units[2]->Replug();
    QVERIFY(rowsAre(3));
    QCOMPARE(Row(table, 2), (QStringList{"0003", "Lum-Ser", "failed: unplugged during the restore"}));
    // Plugged in again, it is served again.
    units[2]->SetStoreListener({});
    units[2]->Replug();
    QVERIFY(rowsAre(4));
    QCOMPARE(Row(table, 3), (QStringList{"0003", "Lum-Ser", "done"}));
    QCOMPARE(summary->text(), QStringLiteral("Done 2, failed 1, skipped 1."));
    QVERIFY(QTest::qWaitFor([&] { return state->text() == QStringLiteral("Waiting for converters: plug one in."); },
                            kTimeoutMs));
    // A screen reader hears what the labels show, and what they are; a row's
    // details are its description, not only its tool tip.
    for (auto [label, what] : {std::pair{state, "Now"}, std::pair{summary, "Summary"}}) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
      QVERIFY(a);
      QCOMPARE(a->text(QAccessible::Name), label->text());
      QCOMPARE(a->text(QAccessible::Description), QString::fromLatin1(what));
    }
    for (int c = 0; c < table->columnCount(); ++c) {
      const QTableWidgetItem* failed = table->item(2, c);
      QVERIFY(!failed->toolTip().isEmpty());
      QCOMPARE(failed->data(Qt::AccessibleDescriptionRole).toString(), failed->toolTip());
    }

    // Stop: the window finds its converter again; the dialog stays to be read.
    QCOMPARE(stop->text(), QStringLiteral("Stop"));
    stop->click();
    QVERIFY(QTest::qWaitFor([&] { return stop->text() == QStringLiteral("Close"); }, kTimeoutMs));
    QCOMPARE(dlg->worker().runState(), uint8_t{0});
    QCOMPARE(state->text(), QStringLiteral("Stopped."));
    QCOMPARE(status(), QStringLiteral("Restore each converter plugged in: Done 2, failed 1, skipped 1."));
    QVERIFY(dlg->link().deviceOpen());
    QCOMPARE(dlg->link().serialNumber(), QStringLiteral("0001"));
    QVERIFY2(info().contains(QStringLiteral("SN: 0001")), qPrintable(info()));
    stop->click();
    QVERIFY(QTest::qWaitFor([&] { return !dlg->findChild<QDialog*>(QStringLiteral("eachUnitDialog")); }, kTimeoutMs));

    QVERIFY(HoldsMaster(*units[0]));
    QVERIFY(HoldsMaster(*units[2]));
    QCOMPARE(units[1]->state(), vdev::StoredState::Factory());
    QVERIFY(dialogs_.messages().empty());
  }

  // Stopped in the middle of a unit's restore: that unit is failed, the loop
  // ends, and nothing waits on the worker.
  void stopInTheMiddleOfAUnit() {
    const QString backupPath = dir_.filePath(QStringLiteral("fleet2.ini"));
    QVERIFY(SaveMasterBackup(backupPath));
    auto unit = std::make_shared<vdev::VirtualDevice>(Id("Lum-Ser", "0007"));
    unit->Unplug(0);
    auto dlg = test::StartWindow(vdev::MakeInProcessBus({unit}), &dialogs_, dir_.path(), 0.05);
    dialogs_.fileAnswers.push_back(backupPath);
    dialogs_.yesNoAnswers.push_back(true);
    dlg->findChild<QAction*>(QStringLiteral("restoreEachAction"))->trigger();
    auto* box = dlg->findChild<QDialog*>(QStringLiteral("eachUnitDialog"));
    QVERIFY(box);
    auto* table = box->findChild<QTableWidget*>(QStringLiteral("eachTable"));
    std::atomic<int> stores{0};
    unit->SetStoreListener([&] { ++stores; });
    unit->Replug();
    QVERIFY(QTest::qWaitFor([&] { return stores.load() >= 2; }, kTimeoutMs));
    box->reject();   // Escape while it runs is Stop
    QVERIFY(box->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return dlg->worker().runState() == 0 && table->rowCount() == 1; }, kTimeoutMs));
    QCOMPARE(Row(table, 0), (QStringList{"0007", "Lum-Ser", "failed: interrupted during the restore"}));
    QVERIFY(QTest::qWaitFor([&] { return dlg->link().deviceOpen(); }, kTimeoutMs));
    unit->SetStoreListener({});
  }
};

QTEST_MAIN(EachUnitWindowTest)
#include "test_each_unit_window.moc"
