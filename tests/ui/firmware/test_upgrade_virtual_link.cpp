// A whole firmware upgrade across processes: the real main window against the
// device program over the virtual link, at the program's real pace.
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/dalvo_dlg.h"
#include "device/frame.h"
#include "device/transports.h"
#include "device/ui/controls.h"
#include "support/e2e/device_program.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"

using namespace dalvo;


class UpgradeVirtualLinkTest : public QObject {
  Q_OBJECT

 private slots:
  void upgradeAcrossTheLoaderRestart() {
    e2e::DeviceProgram device({"--model", "Lum-Ser", "--off-bus-ms", "200", "--app-start-ms", "500"});
    QVERIFY2(device.started(), qPrintable(device.error()));

    QTemporaryDir dir;
    QByteArray image(65536, '\0');
    for (int i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    const QString path = dir.filePath("Lum-Ser.kro");
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(image);
    }

    test::RecordingDialogs dialogs;
    auto window = test::StartWindow(MakeTcpTransport(QStringLiteral("127.0.0.1"), device.port()), &dialogs, dir.path(), 1.0);
    CDalvoDlg& dlg = *window;
    QTRY_VERIFY_WITH_TIMEOUT(dlg.link().deviceOpen(), 10000);   // the link connects on its own thread
    QTRY_COMPARE(dlg.worker().runState(), uint8_t{0});
    QStringList texts;
    auto* status = Ctl<QPlainTextEdit>(&dlg, 1000);
    connect(status, &QPlainTextEdit::textChanged, this, [&] { texts << status->toPlainText(); });

    dialogs.fileAnswers.push_back(path);
    Ctl<QPushButton>(&dlg, 1004)->click();
    Ctl<QPushButton>(&dlg, 1002)->click();
    QTRY_COMPARE_WITH_TIMEOUT(dlg.worker().runState(), uint8_t{1}, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(dlg.worker().runState(), uint8_t{0}, 90000);
    // The job's last texts are posted to the window before it ends.
    QTRY_VERIFY(!texts.isEmpty() && texts.last().startsWith("Upgrade successful"));
    QVERIFY2(texts.size() >= 3, qPrintable(texts.join(" | ")));
    QVERIFY2(texts.mid(texts.size() - 3) == (QStringList{"Check Firmware successful!", "DataLength==65", "Upgrade successful!"}),
             qPrintable(texts.mid(texts.size() - 8).join(" | ")));

    // The device left the bus for its loader and holds the image byte for byte.
    QVERIFY(device.TraceCount("in  CMD_ENTER_IAP") >= 1);
    // 1128 data packets, and a few more when a busy machine made an answer late.
    QVERIFY(device.TraceCount("in  CMD_UPGRADE_DATA") >= 1128);
    const auto crc = Crc16Modbus(reinterpret_cast<const uint8_t*>(image.constData()), static_cast<size_t>(image.size()));
    QCOMPARE(device.Console("image"), QStringLiteral("size=65536 crc=%1 name=Lum-Ser.kro").arg(crc, 4, 16, QLatin1Char('0')));
  }
};

QTEST_MAIN(UpgradeVirtualLinkTest)
#include "test_upgrade_virtual_link.moc"
