// The settings read that ends start-up, across processes: the real main window
// against the device program over the virtual link.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "app/dalvo_dlg.h"
#include "device/transports.h"
#include "device/ui/controls.h"
#include "support/e2e/device_program.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"

using namespace dalvo;

class ConfigEndToEndTest : public QObject {
  Q_OBJECT

  static std::unique_ptr<CDalvoDlg> Window(quint16 port, test::RecordingDialogs& dialogs, const QString& dir) {
    // Real read waits over a real socket.
    auto dlg = test::StartWindow(MakeTcpTransport(QStringLiteral("127.0.0.1"), port), &dialogs, dir, 1.0);
    // The link connects on its own thread; the start-up's search and settings
    // read follow when its first attempt has ended, on the notification that
    // is on its way by then.
    if (!QTest::qWaitFor([&] { return !dlg->link().transport().firstSearchPending(); }, 10000))
      qWarning("the link's first connection attempt did not end");
    QCoreApplication::processEvents();
    return dlg;
  }
  static QString Status(QWidget* w) { return MustCtl<QPlainTextEdit>(w, 1000)->toPlainText(); }

 private slots:
  void startupShowsTheSettingsTheDeviceProgramHolds() {
    e2e::DeviceProgram device;
    QVERIFY2(device.started(), qPrintable(device.error()));
    const quint16 port = device.port();

    QTemporaryDir dir;
    test::RecordingDialogs dialogs;
    {
      auto dlg = Window(port, dialogs, dir.path());
      // The device program's factory settings: 9600 baud, not the window's 115200.
      QCOMPARE(Status(dlg.get()), QStringLiteral("Successfully read serial port parameters!"));
      QCOMPARE(MustCtl<QComboBox>(dlg.get(), 1022)->currentText(), QStringLiteral("9600"));
      QVERIFY(dialogs.texts().isEmpty());
      // Write another rate; the next start-up must show it.
      MustCtl<QComboBox>(dlg.get(), 1022)->setCurrentIndex(6);   // 57600
      MustCtl<QPushButton>(dlg.get(), 1053)->click();
      QCOMPARE(Status(dlg.get()), QStringLiteral("Successfully set serial port parameters!"));
    }
    // One tool at a time: the next connects when the device has seen this one go.
    QVERIFY2(device.WaitForTrace(QStringLiteral("tool disconnected")), qPrintable(device.Trace()));
    auto again = Window(port, dialogs, dir.path());
    QCOMPARE(Status(again.get()), QStringLiteral("Successfully read serial port parameters!"));
    QCOMPARE(MustCtl<QComboBox>(again.get(), 1022)->currentText(), QStringLiteral("57600"));
  }

  void startupWithoutDeviceSaysSo() {
    // A port nobody listens on.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QTemporaryDir dir;
    test::RecordingDialogs dialogs;
    auto dlg = Window(port, dialogs, dir.path());
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("USB device not found!")});
    QCOMPARE(MustCtl<QComboBox>(dlg.get(), 1022)->currentText(), QStringLiteral("115200"));
  }
};

QTEST_MAIN(ConfigEndToEndTest)
#include "test_config_e2e.moc"
