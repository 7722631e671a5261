// The main window and the test window on the screens of technicians' laptops.
// Each run is given its screen by the test command (the offscreen platform's
// configuration file: size, and QT_SCALE_FACTOR for the scaled runs); the
// checks below look at the window as it opens there.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QAccessible>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTranslator>
#include <QTreeWidget>
#include <QDialog>

#include "app/dalvo_dlg.h"
#include "app/language.h"
#include "device/ui/controls.h"
#include "support/recording_dialogs.h"

using namespace dalvo;

namespace {

std::unique_ptr<CDalvoDlg> OpenWindow(const QString& baseDir, test::RecordingDialogs& dialogs) {
  DlgOptions o;
  o.dialogs = &dialogs;
  o.pacingScale = 0.05;
  o.baseDir = baseDir;
  auto dlg = std::make_unique<CDalvoDlg>(std::move(o));
  dlg->Startup();
  dlg->show();
  if (!QTest::qWaitForWindowExposed(dlg.get())) return nullptr;
  QApplication::processEvents();
  return dlg;
}

// The Chinese translation of the windows, installed for the rows that ask for it.
class Language {
 public:
  explicit Language(const QString& language) {
    if (language == QLatin1String("en")) return;
    translator_ = std::make_unique<QTranslator>();
    if (translator_->load(QStringLiteral(":/i18n/dalvo-config_%1.qm").arg(language)))
      QCoreApplication::installTranslator(translator_.get());
  }
  ~Language() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
  }
  bool ok() const { return !translator_ || !translator_->isEmpty(); }

 private:
  std::unique_ptr<QTranslator> translator_;
};

QRect RectIn(const QWidget* w, const QWidget* root) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); }

QString Name(const QWidget* w) {
  QString name = w->objectName();
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) name += QLatin1Char(' ') + b->text();
  if (const auto* l = qobject_cast<const QLabel*>(w)) name += QLatin1Char(' ') + l->text();
  return name.simplified();
}

// The controls a user reads or works, as they are shown.
QList<QWidget*> ShownControls(QWidget* root) {
  QList<QWidget*> out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root)) continue;
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
        qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QProgressBar*>(w) || qobject_cast<QTreeWidget*>(w) ||
        (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->text().isEmpty()))
      out << w;
  }
  return out;
}

bool Inside(const QWidget* w, const QWidget* ancestor) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (p == ancestor) return true;
  return false;
}

// No shown control overlaps another or is smaller than it needs to be to show
// its text whole; each lies inside the widget that holds it.
void CheckNothingClippedOrOverlapping(QWidget* root, int atLeast) {
  const QList<QWidget*> controls = ShownControls(root);
  QVERIFY2(controls.size() >= atLeast, qPrintable(QString::number(controls.size())));
  for (QWidget* w : controls) {
    // What a layout gives a control at least: its minimum size where one is set
    // (text areas and the list scroll, so they need no more), else its hint.
    QSize need = qobject_cast<QAbstractScrollArea*>(w) ? w->minimumSize() : w->minimumSizeHint();
    if (w->minimumWidth() > 0) need.setWidth(w->minimumWidth());
    if (w->minimumHeight() > 0) need.setHeight(w->minimumHeight());
    QVERIFY2(w->width() >= need.width() && w->height() >= need.height(),
             qPrintable(QStringLiteral("%1 is %2x%3, needs %4x%5").arg(Name(w)).arg(w->width()).arg(w->height())
                            .arg(need.width()).arg(need.height())));
    QVERIFY2(w->parentWidget()->rect().contains(w->geometry()), qPrintable(Name(w) + QStringLiteral(" sticks out")));
    // A drop-down list shows its longest entry whole, beside its arrow.
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i)
        QVERIFY2(c->fontMetrics().horizontalAdvance(c->itemText(i)) + 20 <= c->width(),
                 qPrintable(Name(w) + QStringLiteral(" cuts ") + c->itemText(i)));
  }
  for (int i = 0; i < controls.size(); ++i)
    for (int j = i + 1; j < controls.size(); ++j) {
      QWidget* a = controls[i];
      QWidget* b = controls[j];
      if (Inside(a, b) || Inside(b, a)) continue;   // a combo box's own parts
      QVERIFY2(!RectIn(a, root).intersects(RectIn(b, root)),
               qPrintable(QStringLiteral("%1 overlaps %2").arg(Name(a), Name(b))));
    }
}

}  // namespace

// Run by the test command once for each screen: 1536x824 (a 1920x1080 screen at
// 125 % with a taskbar), 1280x680, and 1920x1080 at the scale factors 1.25, 1.5
// and 2; each check applies where the screen is large enough for it.
class WindowFitTest : public QObject {
  Q_OBJECT

 private slots:
  void mainWindow_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("en");
    QTest::newRow("Chinese") << QStringLiteral("zh_CN");
  }
  void mainWindow() {
    QFETCH(QString, language);
    Language tr(language);
    QVERIFY(tr.ok());
    QTemporaryDir dir;
    test::RecordingDialogs dialogs;
    auto dlg = OpenWindow(dir.path(), dialogs);
    QVERIFY(dlg);
    const QRect work = dlg->screen()->availableGeometry();
    QScrollArea* area = dlg->scrollArea();
    QWidget* content = area->widget();
    qInfo("work area %dx%d: window %dx%d, content %dx%d", work.width(), work.height(), dlg->width(), dlg->height(),
          content->width(), content->height());

    // Never larger than the work area, with room above the window for its title bar.
    QVERIFY(work.contains(dlg->frameGeometry()));
    QVERIFY2(dlg->geometry().height() + 30 <= work.height(), qPrintable(QString::number(dlg->height())));

    if (work.width() >= 1536 && work.height() >= 824) {
      // The whole window without scrolling, every group inside it.
      QVERIFY(!area->horizontalScrollBar()->isVisible());
      QVERIFY(!area->verticalScrollBar()->isVisible());
      const QRect shown = area->viewport()->rect();
      for (QGroupBox* g : content->findChildren<QGroupBox*>())
        QVERIFY2(shown.contains(RectIn(g, area->viewport())), qPrintable(g->title()));
      // The arrangement of the groups: serial and switch groups side by side,
      // the list below them, the right-hand column beside them.
      auto at = [&](int id) { return RectIn(Ctl<QWidget>(content, id), content); };
      QVERIFY(at(1053).right() < at(1058).left());               // serial | switch
      QVERIFY(at(1058).bottom() < at(1026).top());               // switch above the list
      QVERIFY(at(1026).bottom() < at(1055).top());               // list above the byte stream
      QVERIFY(at(1055).bottom() < at(1115).top());               // byte stream above Modbus
      QVERIFY(at(1058).right() < at(1000).left());               // status field on the right
      QVERIFY(at(1000).bottom() < at(1004).top());
    }
    if (work.width() >= 1280) {
      QVERIFY(!area->horizontalScrollBar()->isVisible());
      QVERIFY(content->width() <= area->viewport()->width());
    }
    CheckNothingClippedOrOverlapping(content, 130);
    QVERIFY(!QTest::currentTestFailed());

    // The window keeps within the work area whatever the content wants, and
    // "Move window-->" still gives it scroll bars.
    Ctl<QAbstractButton>(content, 1127)->click();
    QVERIFY(area->verticalScrollBar()->isVisible() && area->horizontalScrollBar()->isVisible());
  }

  // Help where a technician needs it: a tooltip on every number field, combo
  // box and button, in the window's language; Alt+letter on the main buttons
  // of each group, each letter once, and the buttons' accessible names the
  // text shown without the marker.
  void help_data() { mainWindow_data(); }
  void help() {
    QFETCH(QString, language);
    Language tr(language);
    QTemporaryDir dir;
    test::RecordingDialogs dialogs;
    auto dlg = OpenWindow(dir.path(), dialogs);
    QVERIFY(dlg);
    QWidget* content = dlg->scrollArea()->widget();
    QList<QWidget*> needHelp;
    for (auto* c : content->findChildren<QComboBox*>()) needHelp << c;
    for (auto* b : content->findChildren<QPushButton*>()) needHelp << b;
    for (int id : {1014, 1016, 1021, 1032, 1045, 1063, 1102, 1119, 1121, 1122, 1123, 1125})
      needHelp << Ctl<QLineEdit>(content, id);
    QCOMPARE(needHelp.size(), 27 + 25 + 12);
    QSet<QString> tips;
    for (QWidget* w : needHelp) {
      QVERIFY2(!w->toolTip().isEmpty(), qPrintable(Name(w)));
      tips << w->toolTip();
    }
    // The list says that only a ticked line fires.
    QVERIFY(Ctl<QWidget>(content, 1026)->toolTip().contains(language == QLatin1String("en") ? "ticked" : "勾选"));
    // In Chinese the tips are Chinese.
    if (language != QLatin1String("en"))
      for (const QString& tip : tips) QVERIFY2(tip.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))), qPrintable(tip));

    QSet<int> keys;
    QSet<QGroupBox*> groupsWithOne;
    for (auto* b : content->findChildren<QPushButton*>()) {
      const QKeySequence key = QKeySequence::mnemonic(b->text());
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
      QCOMPARE(a->text(QAccessible::Name), QString(b->text()).remove(u'&'));
      if (key.isEmpty()) continue;
      QVERIFY2(!keys.contains(key[0].toCombined()), qPrintable(b->text()));
      keys << key[0].toCombined();
      for (QWidget* p = b->parentWidget(); p; p = p->parentWidget())
        if (auto* g = qobject_cast<QGroupBox*>(p)) {
          groupsWithOne << g;
          break;
        }
    }
    QVERIFY(keys.size() >= 15);
    // The menus' letters are not taken by a button (two owners of one Alt+letter
    // only move the focus between them).
    for (QAction* menu : dlg->menuBar()->actions()) {
      const QKeySequence key = QKeySequence::mnemonic(menu->text());
      QVERIFY2(!key.isEmpty() && !keys.contains(key[0].toCombined()), qPrintable(menu->text()));
    }
    // Each group with buttons of its own has a mnemonic.
    for (auto* g : content->findChildren<QGroupBox*>()) {
      bool ownButtons = false;
      for (auto* b : g->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) ownButtons |= b->isVisible();
      if (ownButtons && g->title() != QCoreApplication::translate("dalvo::CDalvoDlg", "Burn list to device") &&
          g->title() != QCoreApplication::translate("dalvo::CDalvoDlg", "Upgrade Firmware control"))
        QVERIFY2(groupsWithOne.contains(g), qPrintable(g->title()));
    }
    // Alt+R reads the serial settings: the shortcut reaches the button.
    QSignalSpy read(Ctl<QAbstractButton>(content, 1059), &QAbstractButton::clicked);
    QTest::keyClick(dlg.get(), Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(read.count(), 1);
  }

  // The test window fits a 1280x680 work area whole, in both languages.
  void testWindow_data() { mainWindow_data(); }
  void testWindow() {
    QFETCH(QString, language);
    Language tr(language);
    QTemporaryDir dir;
    test::RecordingDialogs dialogs;
    auto dlg = OpenWindow(dir.path(), dialogs);
    QVERIFY(dlg);
    Ctl<QAbstractButton>(dlg.get(), 1075)->click();
    QDialog* test = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && qobject_cast<QDialog*>(w)) test = qobject_cast<QDialog*>(w);
    QVERIFY(test);
    QVERIFY(QTest::qWaitForWindowExposed(test));
    const QRect work = test->screen()->availableGeometry();
    qInfo("work area %dx%d: test window %dx%d", work.width(), work.height(), test->width(), test->height());
    if (work.width() >= 1280 && work.height() >= 680) {
      QVERIFY(work.contains(test->frameGeometry()));
      QVERIFY(test->geometry().height() + 30 <= work.height());
    }
    CheckNothingClippedOrOverlapping(test, 40);
    test->close();
  }
};

QTEST_MAIN(WindowFitTest)
#include "test_window_fit.moc"
