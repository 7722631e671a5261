// The Help menu's user guide: which file it opens, in the window's language,
// from the folders a program may find it in.
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app/dalvo_dlg.h"
#include "app/language.h"
#include "app/user_guide.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;

class UserGuideTest : public QObject {
  Q_OBJECT

  QList<QUrl> opened_;

  static void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
  }

 public slots:
  void openUrl(const QUrl& url) { opened_ << url; }

 private slots:
  // The first folder that holds a guide wins; Chinese falls back to English
  // within a folder.
  void find_data() {
    QTest::addColumn<QStringList>("files");   // below the test folder: a/, b/
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("found");
    QTest::newRow("english") << QStringList{"a/guide.md", "a/guide.zh_CN.md"} << "en" << "a/guide.md";
    QTest::newRow("chinese") << QStringList{"a/guide.md", "a/guide.zh_CN.md"} << "zh_CN" << "a/guide.zh_CN.md";
    QTest::newRow("chinese missing: english") << QStringList{"a/guide.md", "b/guide.zh_CN.md"} << "zh_CN"
                                              << "a/guide.md";
    QTest::newRow("second folder") << QStringList{"b/guide.md"} << "en" << "b/guide.md";
    QTest::newRow("english never takes the chinese") << QStringList{"a/guide.zh_CN.md"} << "en" << "";
    QTest::newRow("none") << QStringList{} << "zh_CN" << "";
  }
  void find() {
    QFETCH(QStringList, files);
    QFETCH(QString, language);
    QFETCH(QString, found);
    QTemporaryDir dir;
    for (const QString& f : files) Touch(dir.filePath(f));
    // A folder named guide.md is no guide.
    QDir().mkpath(dir.filePath("a/guide.md"));
    const QString got = FindUserGuide(language, {dir.filePath("a"), dir.filePath("b")});
    QCOMPARE(got, found.isEmpty() ? QString() : QDir::cleanPath(dir.filePath(found)));
  }

  // The installed places: beside the program (Windows) and the package's
  // documentation folder, relative to the program.
  void installedFolders() {
    QTemporaryDir dir;
    Touch(dir.filePath("usr/bin/dalvo-config"));
    Touch(dir.filePath("usr/share/doc/dalvo-config/guide.md"));
    Touch(dir.filePath("win/docs/guide.zh_CN.md"));
    QCOMPARE(FindUserGuide("en", UserGuideFolders(dir.filePath("usr/bin"))),
             QDir::cleanPath(dir.filePath("usr/share/doc/dalvo-config/guide.md")));
    QCOMPARE(FindUserGuide("zh_CN", UserGuideFolders(dir.filePath("win"))),
             QDir::cleanPath(dir.filePath("win/docs/guide.zh_CN.md")));
    // An installed program without its guide finds none: it never falls back
    // on the source tree it was built from.
    QCOMPARE(FindUserGuide("en", UserGuideFolders(dir.filePath("opt/bin"))), QString());
  }

  // The Help menu's entry opens the guide of the window's language (the test
  // program runs from the build tree: the source tree's guides).
  void helpMenuOpensTheGuide() {
    QDesktopServices::setUrlHandler("file", this, "openUrl");
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
      QTemporaryDir dir;
      QVERIFY(WriteLanguageSetting(dir.path(), language));
      test::RecordingDialogs dialogs;
      auto device = std::make_shared<vdev::VirtualDevice>();
      auto dlg = test::StartWindow(vdev::MakeInProcessTransport(device), &dialogs, dir.path(), 0.05);
      auto* action = dlg->findChild<QAction*>("guideAction");
      QVERIFY(action);
      opened_.clear();
      action->trigger();
      QCOMPARE(opened_.size(), 1);
      const QString name = language == "en" ? "guide.md" : "guide.zh_CN.md";
      QCOMPARE(opened_[0].toLocalFile(), QDir::cleanPath(QStringLiteral(DALVO_SOURCE_DOCS "/") + name));
      QVERIFY(dialogs.texts().isEmpty());
    }
    QDesktopServices::unsetUrlHandler("file");
  }
};

QTEST_MAIN(UserGuideTest)
#include "test_user_guide.moc"
