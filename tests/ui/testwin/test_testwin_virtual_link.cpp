// The test window across processes: the real main window against the device
// program over the virtual link, at the program's real pace.
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/dalvo_dlg.h"
#include "device/transports.h"
#include "device/ui/controls.h"
#include "support/e2e/device_program.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"
#include "testwin/ui/console_bars.h"
#include "testwin/ui/dialig_test.h"
#include "testwin/ui/test_window_ui.h"

using namespace dalvo;

class TestWindowVirtualLinkTest : public QObject {
  Q_OBJECT

 private slots:
  void openingSendsTheImageAndAFaderReachesTheDevice() {
    e2e::DeviceProgram device;
    QVERIFY2(device.started(), qPrintable(device.error()));

    test::RecordingDialogs dialogs;
    QTemporaryDir dir;
    auto window = test::StartWindow(MakeTcpTransport(QStringLiteral("127.0.0.1"), device.port()), &dialogs, dir.path(), 1.0);
    CDalvoDlg& dlg = *window;
    QTRY_VERIFY_WITH_TIMEOUT(dlg.link().deviceOpen(), 10000);   // the link connects on its own thread
    QTRY_COMPARE(dlg.worker().runState(), uint8_t{0});
    dlg.state().serialFlags = 0x3E;   // output mode

    const QString write = QStringLiteral("CMD_DMX_WRITE [65] ");
    MustCtl<QPushButton>(&dlg, 1075)->click();
    auto* ui = dlg.findChild<TestWindowUi*>();
    QVERIFY(ui && ui->testWindow()->isVisible());
    QVERIFY(device.WaitForTrace(write, 9));
    // The first chunk (57 channels from position 0) and the last (56 from 456).
    QCOMPARE(device.TraceCount(write + "00 31 3c 00 00 39"), 1);
    QCOMPARE(device.TraceCount(write + "00 31 3b 01 c8 38"), 1);
    QTest::qWait(200);
    QCOMPARE(device.TraceCount(write), 9);

    ui->testWindow()->startBar()->setValue(100);
    ui->testWindow()->fader(0)->setValue(255 - 128);
    QVERIFY(device.WaitForTrace(write + "00 31 04 00 63 01 80"));
    QTest::qWait(200);
    QCOMPARE(device.TraceCount(write), 10);

    QTest::keyClick(ui->testWindow(), Qt::Key_Escape);
    QTRY_COMPARE(dlg.worker().runState(), uint8_t{0});
  }
};

QTEST_MAIN(TestWindowVirtualLinkTest)
#include "test_testwin_virtual_link.moc"
