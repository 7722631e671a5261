// Burn and read-back across processes: the real main window against the device
// program, over the virtual link, at the program's real pace.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/dalvo_dlg.h"
#include "cmdlist/ui/cmdlist_ui.h"
#include "device/transports.h"
#include "device/ui/controls.h"
#include "support/e2e/device_program.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"

using namespace dalvo;

// Runs one long slot against a separate device program reached over TCP. Timeouts run to tens of
// seconds because the window paces itself at full speed (scale 1.0), not at the faster scale the
// in-process tests use.
class CmdListVirtualLinkTest : public QObject {
  Q_OBJECT

 private slots:
  void burnReadBackAndUnplugOverTheLink() {
    // Version 0x0104 is the firmware whose command area is 32 bytes, as checked once the link is
    // open.
    e2e::DeviceProgram device({"--version", "0x0104"});
    QVERIFY2(device.started(), qPrintable(device.error()));
    const quint16 port = device.port();
    // Sends one line to the device program's console, which must answer "ok"; the steps below use
    // it to make the device go silent and then leave.
    auto console = [&](const char* line) { QCOMPARE(device.Console(QString::fromLatin1(line)), QStringLiteral("ok")); };

    test::RecordingDialogs dialogs;
    QTemporaryDir dir;
    auto window = test::StartWindow(MakeTcpTransport(QStringLiteral("127.0.0.1"), port), &dialogs, dir.path(), 1.0);
    CDalvoDlg& dlg = *window;
    // The window is created before the link has connected, so the test waits for deviceOpen
    // instead of calling FindDevice.
    QTRY_VERIFY_WITH_TIMEOUT(dlg.link().deviceOpen(), 10000);   // the link connects on its own thread
    QCOMPARE(int(dlg.link().cmdAreaLimit()), 32);
    auto* ui = dlg.findChild<CmdListUi*>();
    QVERIFY(ui);
    auto status = [&] { return Ctl<QPlainTextEdit>(&dlg, 1000)->toPlainText(); };
    auto row = [&](int r) { return Ctl<QTreeWidget>(&dlg, 1026)->topLevelItem(r); };
    auto click = [&](int id) { Ctl<QPushButton>(&dlg, id)->click(); };
    auto runState = [&] { return dlg.worker().runState(); };
    QTRY_COMPARE(runState(), uint8_t{0});

    ui->WriteRow(0, CmdListRow{"55 AA 01;55 AA 02", "300", {}, "pump", true});
    // One command of 31 bytes takes a length byte plus 31 data bytes, 32 in all, so this row fills
    // the 32-byte area exactly.
    ui->WriteRow(9, CmdListRow{QString("01 ").repeated(31), "10000", {}, "long", false});
    ui->WriteRow(31, CmdListRow{"FF", "1", {}, "last", true});
    dialogs.clear();
    click(1054);
    // Rows 0, 9 and 31 hold commands, so the count is 3.
    QCOMPARE(dialogs.texts(), QStringList{"There are 3 command lines"});
    QTRY_COMPARE_WITH_TIMEOUT(status(), QString("Send all command lines! Burning command list to device successfully!"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(runState(), uint8_t{0}, 10000);

    // Empty the list, then read the device's lines back.
    for (int r = 0; r < 32; ++r) ui->WriteRow(r, CmdListRow{});
    dialogs.unsavedAnswers = {UserDialogs::Unsaved::Discard};   // replace the emptied rows
    click(1056);
    QTRY_COMPARE_WITH_TIMEOUT(status(), QString("Read command list completed!"), 30000);
    // The read-back shows the tidy form: a space after each byte and ";" between commands. Column
    // 4 shows 6, the 3 + 3 data bytes of the two commands.
    QTRY_COMPARE(row(0)->text(2), QString("55 AA 01 ;55 AA 02 "));
    QCOMPARE(row(0)->text(3), QString("300"));
    QCOMPARE(row(0)->text(4), QString("6"));
    QCOMPARE(row(0)->checkState(0), Qt::Checked);
    QCOMPARE(row(9)->text(2), QString("01 ").repeated(31));
    QCOMPARE(row(9)->text(3), QString("10000"));
    QCOMPARE(row(9)->checkState(0), Qt::Unchecked);
    QCOMPARE(row(31)->text(2), QString("FF "));
    // Row 1 was empty when the list was burnt, so it reads back empty.
    QVERIFY(row(1)->text(2).isEmpty());
    QTRY_COMPARE(runState(), uint8_t{0});

    // The device stops answering and leaves the bus while lines are being sent.
    for (int r = 0; r < 32; ++r) ui->WriteRow(r, CmdListRow{"11 22", "10", {}, {}, false});
    dialogs.clear();
    click(1054);
    QTRY_COMPARE_WITH_TIMEOUT(status(), QString("Start burning command list!!!"), 20000);
    console("drop 1000000");
    console("unplug");
    QTRY_COMPARE_WITH_TIMEOUT(runState(), uint8_t{0}, 20000);
    QVERIFY(!dlg.link().deviceOpen());
    // A burn cut off by the unplug ends without a result text, so the status still shows the start
    // text.
    QCOMPARE(status(), QString("Start burning command list!!!"));
  }
};

QTEST_MAIN(CmdListVirtualLinkTest)
#include "test_cmdlist_virtual_link.moc"
