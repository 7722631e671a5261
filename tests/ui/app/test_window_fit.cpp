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
#include <QTreeWidget>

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

void Dump(QWidget* root) {
  for (auto* g : root->findChildren<QGroupBox*>()) {
    const QRect r(g->mapTo(root, QPoint(0, 0)), g->size());
    qInfo("%-40.40s at %4d,%4d size %4dx%4d hint %4dx%4d min %4dx%4d", qPrintable(g->title()), r.x(), r.y(),
          r.width(), r.height(), g->sizeHint().width(), g->sizeHint().height(), g->minimumSizeHint().width(),
          g->minimumSizeHint().height());
  }
}

}  // namespace

class WindowFitTest : public QObject {
  Q_OBJECT

 private slots:
  void dump() {
    QTemporaryDir dir;
    test::RecordingDialogs dialogs;
    if (qEnvironmentVariable("DALVO_FIT_LANGUAGE") == QLatin1String("zh_CN"))
      InstallTranslation(qApp, QStringLiteral("zh_CN"));
    auto dlg = OpenWindow(dir.path(), dialogs);
    QVERIFY(dlg);
    QWidget* content = dlg->scrollArea()->widget();
    qInfo("screen %dx%d avail %dx%d", dlg->screen()->geometry().width(), dlg->screen()->geometry().height(),
          dlg->screen()->availableGeometry().width(), dlg->screen()->availableGeometry().height());
    qInfo("window frame %d,%d %dx%d, geometry %dx%d", dlg->frameGeometry().x(), dlg->frameGeometry().y(),
          dlg->frameGeometry().width(), dlg->frameGeometry().height(), dlg->width(), dlg->height());
    qInfo("content %dx%d hint %dx%d min %dx%d, menubar %d, scroll h %d v %d", content->width(), content->height(),
          content->sizeHint().width(), content->sizeHint().height(), content->minimumSizeHint().width(),
          content->minimumSizeHint().height(), dlg->menuBar()->height(),
          dlg->scrollArea()->horizontalScrollBar()->isVisible(), dlg->scrollArea()->verticalScrollBar()->isVisible());
    Dump(content);
    if (!qEnvironmentVariable("DALVO_FIT_SHOT").isEmpty())
      dlg->grab().save(qEnvironmentVariable("DALVO_FIT_SHOT"));
  }
};

QTEST_MAIN(WindowFitTest)
#include "test_window_fit.moc"
