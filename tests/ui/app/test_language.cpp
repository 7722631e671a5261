// The language of the windows: the choice between the setting and the system
// locale, the Language key of Setting.ini, and the main window in Chinese
// against the virtual device.
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "app/dalvo_dlg.h"
#include "app/language.h"
#include "app/skins.h"
#include "device/ui/controls.h"
#include "support/recording_dialogs.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"
#include "support/test_window.h"

using namespace dalvo;

namespace {

std::unique_ptr<CDalvoDlg> MakeWindow(const QString& baseDir, test::RecordingDialogs& dialogs,
                                      std::unique_ptr<HidTransport> transport) {
  return test::StartWindow(std::move(transport), &dialogs, baseDir);
}

QStringList GroupTitles(QWidget* w) {
  QStringList titles;
  for (auto* g : w->findChildren<QGroupBox*>()) titles << g->title();
  return titles;
}

QComboBox* LanguageCombo(QWidget* w) { return w->findChild<QComboBox*>(QStringLiteral("languageCombo")); }

// The virtual device, plugged in or not.
std::shared_ptr<vdev::VirtualDevice> Device(bool plugged) {
  auto device = std::make_shared<vdev::VirtualDevice>(vdev::Identity{}, vdev::Timing{});
  if (!plugged) device->Unplug();
  return device;
}

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void resolve_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("chinese system") << "" << "zh_CN" << "zh_CN";
    QTest::newRow("taiwan system") << "" << "zh_TW" << "zh_CN";
    QTest::newRow("english system") << "" << "en_US" << "en";
    QTest::newRow("C locale") << "" << "C" << "en";
    QTest::newRow("german system") << "" << "de_DE" << "en";
    QTest::newRow("setting overrides chinese") << "en" << "zh_CN" << "en";
    QTest::newRow("setting overrides english") << "zh_CN" << "en_US" << "zh_CN";
    QTest::newRow("unknown setting: system") << "fr" << "zh_CN" << "zh_CN";
    QTest::newRow("unknown setting, C") << "ZH_cn" << "C" << "en";
  }
  void resolve() {
    QFETCH(QString, setting);
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QCOMPARE(ResolveLanguage(setting, QLocale(locale)), language);
  }

  // The key is added to section SETUP; every other byte of the file stays.
  void settingKeepsTheFile() {
    QTemporaryDir dir;
    const QByteArray before = "; tool settings\r\n[SETUP]\r\nSkin=GREEN\r\n\r\n[DEVICE]\r\nVendorText=Acme\r\n";
    QFile f(SettingsPath(dir.path()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();
    QCOMPARE(ReadLanguageSetting(dir.path()), QString());
    QVERIFY(WriteLanguageSetting(dir.path(), QStringLiteral("zh_CN")));
    QCOMPARE(ReadLanguageSetting(dir.path()), QStringLiteral("zh_CN"));
    QVERIFY(WriteLanguageSetting(dir.path(), QStringLiteral("en")));
    QCOMPARE(ReadLanguageSetting(dir.path()), QStringLiteral("en"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    QCOMPARE(after, QByteArray("; tool settings\r\n[SETUP]\r\nSkin=GREEN\r\nLanguage=en\r\n\r\n[DEVICE]\r\nVendorText=Acme\r\n"));
    QCOMPARE(ReadSkinText(dir.path()), QStringLiteral("GREEN"));
  }

  // The choice in the window shows the setting, writes it, and says when it takes effect.
  void choiceInWindow() {
    QTemporaryDir dir;
    QVERIFY(WriteLanguageSetting(dir.path(), QStringLiteral("zh_CN")));
    test::RecordingDialogs dialogs;
    auto dlg = MakeWindow(dir.path(), dialogs, vdev::MakeInProcessTransport(Device(false)));
    QComboBox* combo = LanguageCombo(dlg.get());
    QVERIFY(combo);
    QCOMPARE(combo->accessibleDescription(), QStringLiteral("Language"));
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("English"));
    QCOMPARE(combo->itemText(1), QStringLiteral("简体中文"));
    QCOMPARE(combo->currentIndex(), 1);
    auto* note = dlg->findChild<QLabel*>(QStringLiteral("languageNote"));
    QVERIFY(note && note->isHidden());

    combo->setCurrentIndex(0);
    emit combo->activated(0);
    QCOMPARE(ReadLanguageSetting(dir.path()), QStringLiteral("en"));
    QVERIFY(!note->isHidden());
    QCOMPARE(note->text(), QStringLiteral("The language changes at the next start."));
    // This run keeps its language.
    QVERIFY(GroupTitles(dlg.get()).contains(QStringLiteral("Serial hardware settings")));
  }

  // English: the source texts exactly; Chinese: the translation, in the group
  // titles, their accessible names and the device messages.
  void windowInEachLanguage() {
    auto titlesAndInfo = [](bool plugged) {
      QTemporaryDir dir;
      test::RecordingDialogs dialogs;
      auto dlg = MakeWindow(dir.path(), dialogs, vdev::MakeInProcessTransport(Device(plugged)));
      QWidget* w = dlg.get();
      // A group's accessible name is its title, in either language.
      for (auto* g : w->findChildren<QGroupBox*>()) {
        if (g->accessibleName() != g->title()) return std::make_pair(QStringList(), g->title());
      }
      return std::make_pair(GroupTitles(w), Ctl<QPlainTextEdit>(w, 1007)->toPlainText());
    };
    const auto [enTitles, enInfo] = titlesAndInfo(true);
    QVERIFY(enTitles.contains(QStringLiteral("Serial hardware settings")));
    QVERIFY(enTitles.contains(QStringLiteral("K2 Trigger Command/ Scene")));
    QVERIFY(enTitles.contains(QStringLiteral("Upgrade Firmware control")));
    QVERIFY2(enInfo.startsWith(QStringLiteral("USB device Connected-OK！\nModel：")), qPrintable(enInfo));
    QCOMPARE(titlesAndInfo(false).second, QStringLiteral("USB device not Found!"));

    QVERIFY(InstallTranslation(qApp, QStringLiteral("zh_CN")));
    const auto [zhTitles, zhInfo] = titlesAndInfo(true);
    const auto [zhTitlesNoDevice, zhNoDevice] = titlesAndInfo(false);
    // Back to English for the tests after this one.
    for (auto* t : qApp->findChildren<QTranslator*>()) {
      qApp->removeTranslator(t);
      delete t;
    }

    QVERIFY(zhTitles.contains(QStringLiteral("串口硬件设置")));
    QVERIFY(zhTitles.contains(QStringLiteral("K2 触发指令/场景")));
    QVERIFY(zhTitles.contains(QStringLiteral("固件升级")));
    QVERIFY(zhTitles.contains(QStringLiteral("十六进制<--->十进制")));
    // Every group title is translated.
    QCOMPARE(zhTitles.size(), enTitles.size());
    for (qsizetype i = 0; i < zhTitles.size(); ++i) QVERIFY2(zhTitles[i] != enTitles[i], qPrintable(enTitles[i]));
    // The device information in Chinese throughout (no "-OK", no "SN:").
    QVERIFY2(zhInfo.startsWith(QStringLiteral("USB 设备已连接！\n型号：")), qPrintable(zhInfo));
    QVERIFY2(zhInfo.contains(QStringLiteral("\n序列号：")) && !zhInfo.contains(QStringLiteral("SN:")), qPrintable(zhInfo));
    QCOMPARE(zhNoDevice, QStringLiteral("未找到 USB 设备！"));
    QCOMPARE(titlesAndInfo(false).second, QStringLiteral("USB device not Found!"));
  }
};

QTEST_MAIN(LanguageTest)
#include "test_language.moc"
