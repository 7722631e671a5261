// The main window: start values, skins and Setting.ini, converters, chrome.
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/about_dlg.h"
#include "app/dalvo_dlg.h"
#include "common/app_paths.h"
#include "common/ansi_codec.h"
#include "device/ui/controls.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"

using namespace dalvo;

// Each test starts its own window on a fresh temporary folder with recording dialogs, so no file
// or answer carries over between tests.
class MainWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<CDalvoDlg> MakeWindow(const QString& baseDir, test::RecordingDialogs& dialogs) {
    // No transport is passed, so the window takes its USB path at the test pace.
    return test::StartWindow(nullptr, &dialogs, baseDir);
  }
  static QString Edit(QWidget* w, int id) { return Ctl<QLineEdit>(w, id)->text(); }
  static QString ComboText(QWidget* w, int id) { return Ctl<QComboBox>(w, id)->currentText(); }

 private slots:
  // The code page decides the bytes shown for text; the expected hex of the start text in 1066
  // below holds two bytes per Chinese character, as GBK encodes them.
  void initTestCase() { SetAnsiCodePageName(QStringLiteral("GBK")); }

  void startValues() {
    QTemporaryDir dir;
    test::RecordingDialogs dialogs;
    auto dlg = MakeWindow(dir.path(), dialogs);
    QWidget* w = dlg.get();

    // Only the start is compared; the title goes on after the version and three spaces.
    QVERIFY2(dlg->windowTitle().startsWith(
                 QStringLiteral("DMX512+UART+MIDI Command Configuration Tool V" DALVO_VERSION_SHORT "   ")),
             qPrintable(dlg->windowTitle()));
    // Control id and the text its combo box shows after start-up.
    const struct { int id; const char* text; } combos[] = {
        {1020, "RS485/232--To->DMX512"}, {1022, "115200"}, {1043, "1"}, {1044, "None"},
        {1030, "Cmd Line 1"}, {1031, "NO Cmd"}, {1036, "Cmd Line 2"}, {1037, "NO Cmd"},
        {1038, "Cmd Line 3"}, {1039, "NO Cmd"}, {1046, "Off"}, {1047, "Off"}, {1048, "Off"},
        {1109, "Null"}, {1114, "Null"}, {1034, "1"}, {1049, "1"}, {1040, "0-1ByteCheckSum"},
        {1041, "Auto Send"}, {1103, "1CH Mode"}, {1124, "Auto Send"}, {1035, "Light blue"},
    };
    for (const auto& c : combos) QCOMPARE(ComboText(w, c.id), QString::fromUtf8(c.text));
    const struct { int id; int count; } counts[] = {
        {1022, 17}, {1030, 33}, {1039, 33}, {1109, 7}, {1034, 512}, {1049, 8}, {1040, 5}, {1103, 5}};
    for (const auto& c : counts) QCOMPARE(Ctl<QComboBox>(w, c.id)->count(), c.count);
    QCOMPARE(Ctl<QComboBox>(w, 1034)->itemText(511), QStringLiteral("512"));
    QCOMPARE(Ctl<QComboBox>(w, 1030)->itemText(32), QStringLiteral("Cmd Line 32"));

    const struct { int id; const char* text; } edits[] = {
        {1045, "1001"}, {1021, "1"}, {1102, "1"}, {1016, "16"}, {1014, "30"}, {1063, "255"},
        {1064, "FF"}, {1066, "BACC E1B0 35 31 32 "}, {1121, "1"}, {1122, "1001"}, {1123, "0"}, {1125, "50"},
        {1032, "10"},
    };
    for (const auto& e : edits) QCOMPARE(Edit(w, e.id), QString::fromUtf8(e.text));
    QCOMPARE(Edit(w, 1065), QStringLiteral("禾岚512"));
    // All five check boxes start checked.
    for (int id : {1070, 1071, 1072, 1073, 1074}) QVERIFY(Ctl<QCheckBox>(w, id)->isChecked());

    // Attributes: read-only, digits only, limited length.
    for (int id : {1013, 1057, 1064, 1066}) QVERIFY(Ctl<QLineEdit>(w, id)->isReadOnly());
    for (int id : {1000, 1006, 1007}) QVERIFY(Ctl<QPlainTextEdit>(w, id)->isReadOnly());
    QCOMPARE(Ctl<QLineEdit>(w, 1021)->maxLength(), 3);
    QCOMPARE(Ctl<QLineEdit>(w, 1102)->maxLength(), 3);
    // Typing "1a2" into the decimal field keeps only the digits, giving "12".
    auto* dec = Ctl<QLineEdit>(w, 1063);
    dec->clear();
    QTest::keyClicks(dec, "1a2");
    QCOMPARE(dec->text(), QStringLiteral("12"));
    // Letters typed into 1033 come out in upper case: "aa" becomes "AA".
    auto* head = Ctl<QLineEdit>(w, 1033);
    QTest::keyClicks(head, "aa");
    QCOMPARE(head->text(), QStringLiteral("AA"));

    // First start: the scene folder is made, nothing else.
    QVERIFY(QDir(dir.filePath("Scene")).exists());
    // The command list folder is not made at start-up.
    QVERIFY(!QDir(dir.filePath("CmdList")).exists());
  }

  void everyControlHasItsAccessibleText() {
    QTemporaryDir dir;
    test::RecordingDialogs dialogs;
    auto dlg = MakeWindow(dir.path(), dialogs);
    // Every numbered control of the main window.
    const int ids[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1013, 1014, 1015, 1016, 1017, 1018, 1020, 1021, 1022, 1023, 1026, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039, 1040, 1041, 1043, 1044, 1045, 1046, 1047, 1048, 1049, 1050, 1051, 1052, 1053, 1054, 1055, 1056, 1057, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1065, 1066, 1070, 1071, 1072, 1073, 1074, 1075, 1102, 1103, 1104, 1109, 1110, 1111, 1112, 1113, 1114, 1115, 1119, 1120, 1121, 1122, 1123, 1124, 1125, 1126, 1127};
    // A button is named by its own text; every other control must carry a description without a
    // trailing colon, in either the ASCII or the full-width form.
    for (int id : ids) {
      QWidget* c = Ctl<QWidget>(dlg.get(), id);
      QVERIFY2(c, qPrintable(QString::number(id)));
      // For a text "&Read", the expected name is "Read".
      if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        QCOMPARE(b->accessibleName(), QString(b->text()).remove(u'&'));   // a mnemonic marker is not read out
      } else {
        QVERIFY2(!c->accessibleDescription().isEmpty(), qPrintable(QString::number(id)));
        QVERIFY2(!c->accessibleDescription().endsWith(u':') && !c->accessibleDescription().endsWith(u'：'),
                 qPrintable(QString::number(id)));
      }
    }
    // Spot checks of the exact wording for four controls.
    QCOMPARE(Ctl<QWidget>(dlg.get(), 1026)->accessibleDescription(), QStringLiteral("Command list"));
    QCOMPARE(Ctl<QWidget>(dlg.get(), 1110)->accessibleDescription(), QStringLiteral("Off scene"));
    QCOMPARE(Ctl<QWidget>(dlg.get(), 1007)->accessibleDescription(), QStringLiteral("Device information"));
    QCOMPARE(Ctl<QWidget>(dlg.get(), 1050)->accessibleDescription(), QStringLiteral("DMX512 channel values"));
  }

  // Screen readers name a group box by its title, nested ones included (without
  // an accessible name they would take the enclosing group's).
  void groupBoxesAreNamedByTheirTitles() {
    QTemporaryDir dir;
    test::RecordingDialogs dialogs;
    auto dlg = MakeWindow(dir.path(), dialogs);
    const auto boxes = dlg->findChildren<QGroupBox*>();
    int nested = 0;
    for (QGroupBox* g : boxes) {
      QVERIFY(!g->title().isEmpty());
      QCOMPARE(g->accessibleName(), g->title());
      // The check also goes through Qt's accessibility interface, which is what a screen reader
      // reads.
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(g);
      QVERIFY(a);
      QCOMPARE(a->text(QAccessible::Name), g->title());
      // Counts a box once if any ancestor is a group box.
      for (QWidget* p = g->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QGroupBox*>(p)) {
          ++nested;
          break;
        }
    }
    QVERIFY2(nested >= 6, qPrintable(QString::number(nested)));   // 2 in serial, K1..K3, burn
  }

  void skinChoiceIsWrittenAndReadBack_data() {
    QTest::addColumn<QByteArray>("fileBefore");
    QTest::addColumn<QString>("shownAtStart");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QByteArray>("fileAfter");
    // Rows: the file before start, the skin shown at start, the index chosen, and the exact file
    // after. With no file, choosing index 0 writes a new SETUP section with Skin=GRAY and CRLF
    // line ends.
    QTest::newRow("no file") << QByteArray() << "Light blue" << 0
                             << QByteArray("[SETUP]\r\nSkin=GRAY\r\n");
    // A value in mixed case is not taken as a skin, so the start shows the default Light blue;
    // choosing index 2 writes GREEN.
    QTest::newRow("mixed case word") << QByteArray("[SETUP]\r\nSkin=Gray\r\n") << "Light blue" << 2
                                     << QByteArray("[SETUP]\r\nSkin=GREEN\r\n");
    // Section and key match in lower case; only the value changes (BLACK to BLUE for index 3) and
    // every other line stays byte for byte.
    QTest::newRow("other sections survive")
        << QByteArray("[Window]\r\nx=1\r\n[setup]\r\nskin=BLACK\r\nLang=en\r\n[Z]\r\nq=2\r\n") << "Light black" << 3
        << QByteArray("[Window]\r\nx=1\r\n[setup]\r\nskin=BLUE\r\nLang=en\r\n[Z]\r\nq=2\r\n");
  }
  void skinChoiceIsWrittenAndReadBack() {
    QFETCH(QByteArray, fileBefore);
    QFETCH(QString, shownAtStart);
    QFETCH(int, choice);
    QFETCH(QByteArray, fileAfter);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Setting.ini");
    // An empty fileBefore means no Setting.ini is written before start.
    if (!fileBefore.isEmpty()) {
      QFile f(ini);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(fileBefore);
    }
    test::RecordingDialogs dialogs;
    {
      auto dlg = MakeWindow(dir.path(), dialogs);
      auto* skin = Ctl<QComboBox>(dlg.get(), 1035);
      QCOMPARE(skin->currentText(), shownAtStart);
      skin->setCurrentIndex(choice);
      emit skin->activated(choice);
      // m_skin holds the index of the chosen entry.
      QCOMPARE(dlg->m_skin, choice);
      QFile f(ini);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), fileAfter);
    }
    // A new window reads the file back and shows the same index.
    auto again = MakeWindow(dir.path(), dialogs);
    QCOMPARE(Ctl<QComboBox>(again.get(), 1035)->currentIndex(), choice);
  }

  // Installed use: Setting.ini in the configuration folder, the scenes in the
  // data folder (both made as needed), nothing in the start folder; a note
  // about an old Setting.ini is shown once the window has started.
  void installedFoldersKeepSettingsAndScenesApart() {
    QTemporaryDir root;
    QVERIFY(QDir().mkpath(root.filePath("work")));
    // An executable under usr/bin with separate work, configuration and data folders resolves to
    // installed mode.
    const AppPaths paths = ResolveAppPaths(AppPathInputs{root.filePath("usr/bin"), root.filePath("work"),
                                                         root.filePath("config"), root.filePath("data")});
    QCOMPARE(paths.mode, AppPaths::Mode::Installed);
    test::RecordingDialogs dialogs;
    // Builds the window directly to pass the resolved paths and a start-up note; 0.05 is the same
    // pace as kTestPace.
    auto make = [&](const QString& note) {
      DlgOptions o;
      o.dialogs = &dialogs;
      o.pacingScale = 0.05;
      o.paths = paths;
      o.startupNote = note;
      auto dlg = std::make_unique<CDalvoDlg>(std::move(o));
      dlg->Startup();
      return dlg;
    };
    {
      auto dlg = make(QStringLiteral("The settings were copied."));
      // The settings go into a dalvo-config folder under the configuration folder, while the base
      // folder stays the start folder.
      QCOMPARE(dlg->m_settingsDir, root.filePath("config/dalvo-config"));
      QCOMPARE(dlg->m_baseDir, root.filePath("work"));
      QVERIFY(QFileInfo(root.filePath("data/dalvo-config/Scene")).isDir());
      QVERIFY(dialogs.texts().contains(QStringLiteral("The settings were copied.")));
      auto* skin = Ctl<QComboBox>(dlg.get(), 1035);
      skin->setCurrentIndex(0);
      emit skin->activated(0);
    }
    QFile ini(root.filePath("config/dalvo-config/Setting.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), QByteArray("[SETUP]\r\nSkin=GRAY\r\n"));
    // Neither the start-up nor the skin write leaves anything in the start folder.
    QVERIFY(QDir(root.filePath("work")).isEmpty());
    auto again = make(QString());
    QCOMPARE(Ctl<QComboBox>(again.get(), 1035)->currentText(), QStringLiteral("Light gray"));
    // dialogs is shared by both windows, so a count of 1 shows that the second start, given no
    // note, did not repeat it.
    QCOMPARE(dialogs.texts().count(QStringLiteral("The settings were copied.")), 1);
  }

  void skinColoursAndRedInformationText() {
    QTemporaryDir dir;
    test::RecordingDialogs dialogs;
    auto dlg = MakeWindow(dir.path(), dialogs);
    QWidget* content = dlg->scrollArea()->widget();
    // The start skin, Light blue, gives this window colour to the scrolled content.
    QCOMPARE(content->palette().color(QPalette::Window), QColor(204, 255, 255));
    auto* skin = Ctl<QComboBox>(dlg.get(), 1035);
    skin->setCurrentIndex(1);
    emit skin->activated(1);
    QCOMPARE(content->palette().color(QPalette::Window), QColor(64, 64, 64));
    // With skin 1, the two information text boxes show red text.
    for (int id : {1000, 1007})
      QCOMPARE(Ctl<QPlainTextEdit>(dlg.get(), id)->palette().color(QPalette::Text), QColor(255, 0, 0));
  }

  void convertersFollowTyping() {
    QTemporaryDir dir;
    test::RecordingDialogs dialogs;
    auto dlg = MakeWindow(dir.path(), dialogs);
    auto* dec = Ctl<QLineEdit>(dlg.get(), 1063);
    // Decimal in, hex out in pairs of digits: empty gives "00", 256 gives "0100", 65536 gives
    // "010000", and 4294967296, one past the unsigned 32-bit range, gives "7FFFFFFF".
    const struct { const char* in; const char* out; } cases[] = {
        {"", "00"}, {"256", "0100"}, {"65536", "010000"}, {"4294967296", "7FFFFFFF"}};
    for (const auto& c : cases) {
      dec->setText(QString::fromUtf8(c.in));
      QCOMPARE(Edit(dlg.get(), 1064), QString::fromUtf8(c.out));
    }
    // Each character of 1065 is shown as its byte in hex followed by a space: "A1" gives "41 31 ";
    // empty text gives empty.
    Ctl<QLineEdit>(dlg.get(), 1065)->setText(QStringLiteral("A1"));
    QCOMPARE(Edit(dlg.get(), 1066), QStringLiteral("41 31 "));
    Ctl<QLineEdit>(dlg.get(), 1065)->setText(QString());
    QCOMPARE(Edit(dlg.get(), 1066), QString());
  }

  void moveWindowShowsScrollBarsThatStepTenPixels() {
    QTemporaryDir dir;
    test::RecordingDialogs dialogs;
    auto dlg = MakeWindow(dir.path(), dialogs);
    // Smaller than the content, so the scroll bars have room to move.
    dlg->resize(400, 300);   // smaller than the content
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    // Button 1127 switches both scroll bars to always on.
    Ctl<QPushButton>(dlg.get(), 1127)->click();
    QScrollArea* area = dlg->scrollArea();
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QScrollBar* v = area->verticalScrollBar();
    QCOMPARE(v->value(), 0);
    const int top = area->widget()->y();
    v->triggerAction(QAbstractSlider::SliderSingleStepSub);   // at 0: nothing moves
    QCOMPARE(area->widget()->y(), top);
    // Three single steps move the content up 30 pixels, 10 per step.
    for (int i = 0; i < 3; ++i) v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(area->widget()->y(), top - 30);
  }

  void enterAndEscapeDoNotClose() {
    QTemporaryDir dir;
    test::RecordingDialogs dialogs;
    auto dlg = MakeWindow(dir.path(), dialogs);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    // Neither key closes the window; close() then does and returns true.
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    QVERIFY(dlg->isVisible());
    QVERIFY(dlg->close());
    QVERIFY(!dlg->isVisible());
  }

  void aboutBoxOpensFromItsMenuItemAndClosesWithOk() {
    QTemporaryDir dir;
    test::RecordingDialogs dialogs;
    auto dlg = MakeWindow(dir.path(), dialogs);
    auto* item = dlg->findChild<QAction*>(QStringLiteral("aboutAction"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("关于 Dalvo(&A)..."));
    bool seen = false;
    // Queued before trigger(): it fires once the about box runs its modal loop, checks its title
    // and version line, and clicks OK so that trigger() can return.
    QTimer::singleShot(0, [&] {
      auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
      QVERIFY(about);
      seen = about->windowTitle() == QStringLiteral("关于 Dalvo");
      QList<QLabel*> labels = about->findChildren<QLabel*>();
      bool hasLine = false;
      for (auto* l : labels) hasLine |= l->text() == QStringLiteral("Dalvo，1.0 版");
      seen = seen && hasLine;
      for (auto* b : about->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("确定")) b->click();
    });
    item->trigger();
    // seen is true only if both the title and the version line matched.
    QVERIFY(seen);
  }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
