// The frame trace entry of the main window's Device menu, against the emulated
// device in this process.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/dalvo_dlg.h"
#include "device/frame_trace.h"
#include "device/ui/controls.h"
#include "support/recording_dialogs.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"
#include "support/test_window.h"

using namespace dalvo;

namespace {

// Holds one main window on an in-process emulated device. Members are built in declaration order,
// so the device, the dialog recorder and the temporary folder all exist before the constructor
// starts the window with them.
struct Rig {
  std::shared_ptr<vdev::VirtualDevice> device = std::make_shared<vdev::VirtualDevice>();
  test::RecordingDialogs dialogs;
  QTemporaryDir dir;
  std::unique_ptr<CDalvoDlg> dlg;

  // With no trace given, the window starts without one. A trace passed here goes to StartWindow,
  // so it runs from the window's first exchange with the device.
  explicit Rig(std::unique_ptr<FrameTrace> trace = nullptr) {
    dlg = test::StartWindow(vdev::MakeInProcessTransport(device), &dialogs, dir.path(), test::kTestPace,
                            std::move(trace));
  }
  // Both lookups go by object name and give null when no child has that name. The tests check for
  // null before using the result.
  QMenu* menu() const { return dlg->findChild<QMenu*>(QStringLiteral("deviceMenu")); }
  QAction* action() const { return dlg->findChild<QAction*>(QStringLiteral("frameTraceAction")); }
  // Reads the whole text of the plain-text control with id 1000. The tests compare it with the
  // expected status message.
  QString Status() const { return Ctl<QPlainTextEdit>(dlg.get(), 1000)->toPlainText(); }
  QString File(const QString& name) const { return dir.filePath(name); }
};

// Gives an empty string when the file cannot be opened. A missing trace then fails the contains
// checks instead of stopping the test.
QString Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(f.readAll()) : QString();
}

// These fragments must appear in the trace for the serial-settings read. The request fragment ends
// its line. The answer fragment ends with a space because more of that line follows it.
const QString kRequest = QStringLiteral(" -> CMD_READ_SERIAL 22 00 | 10 19\n");
const QString kAnswer = QStringLiteral(" <- CMD_READ_SERIAL+0x80 A2 1E 00 1C ");

}  // namespace

class FrameTraceWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void menuEntryStartsAndStopsTheTrace() {
    Rig rig;
    QVERIFY(rig.menu());
    QVERIFY(rig.action());
    // File, then the Device menu, then Help.
    const QList<QAction*> bar = rig.dlg->menuBar()->actions();
    // The bar must hold exactly three menus, and the second must be the one found by name.
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar[1]->menu(), rig.menu());
    QVERIFY(rig.action()->isCheckable());
    QVERIFY(!rig.action()->isChecked());

    const QString path = rig.File("trace.txt");
    // The recording dialogs answer the next file question with this path, so the trigger starts a
    // trace there without showing a real dialog.
    rig.dialogs.fileAnswers.push_back(path);
    rig.action()->trigger();
    QVERIFY(rig.action()->isChecked());
    QVERIFY(rig.dlg->link().traceActive());
    QCOMPARE(rig.Status(), QStringLiteral("Frame trace started: %1").arg(QDir::toNativeSeparators(path)));
    QCOMPARE(rig.dialogs.lastDialogTitle, QStringLiteral("Frame trace"));
    // The suggested file is frame-trace.txt inside the folder the window was started with.
    QCOMPARE(rig.dialogs.lastDialogDir, QDir(rig.dir.path()).filePath("frame-trace.txt"));

    Ctl<QPushButton>(rig.dlg.get(), 1059)->click();   // read the serial settings
    QCOMPARE(rig.Status(), QStringLiteral("Successfully read serial port parameters!"));

    rig.action()->trigger();
    QVERIFY(!rig.action()->isChecked());
    QVERIFY(!rig.dlg->link().traceActive());
    QCOMPARE(rig.Status(), QStringLiteral("Frame trace stopped: %1").arg(QDir::toNativeSeparators(path)));
    const QString text = Contents(path);
    QVERIFY2(text.contains(kRequest) && text.contains(kAnswer), qPrintable(text));
    // The file ends with a newline, so section -2 is the last line written. It must be the end
    // marker written when the trace stopped.
    QVERIFY2(text.section(u'\n', -2, -2).startsWith(QLatin1String("# frame trace ended ")), qPrintable(text));
    // A trace that starts and stops normally shows no message box.
    QVERIFY(rig.dialogs.texts().isEmpty());
  }

  void noTraceWithoutAUsableFile_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("message");
    // An empty answer stands for a cancelled file question. The second row answers with the
    // temporary folder itself, which cannot be opened as a file.
    QTest::newRow("cancelled") << true << QString();
    QTest::newRow("a folder") << false << QStringLiteral("Cannot write the frame trace to ");
  }
  void noTraceWithoutAUsableFile() {
    QFETCH(bool, cancel);
    QFETCH(QString, message);
    Rig rig;
    const QString before = rig.Status();
    rig.dialogs.fileAnswers.push_back(cancel ? QString() : rig.dir.path());
    rig.action()->trigger();
    QVERIFY(!rig.action()->isChecked());
    QVERIFY(!rig.dlg->link().traceActive());
    // Neither case writes to the status field. Only the folder row shows a message: the start
    // text, the native path, then a reason after ": ".
    QCOMPARE(rig.Status(), before);
    if (message.isEmpty()) {
      QVERIFY(rig.dialogs.texts().isEmpty());
    } else {
      QCOMPARE(rig.dialogs.texts().size(), 1);
      QVERIFY2(rig.dialogs.lastText().startsWith(message + QDir::toNativeSeparators(rig.dir.path()) + ": "),
               qPrintable(rig.dialogs.lastText()));
    }
  }

  // A trace opened from the command line runs from the start: the start-up's
  // settings read is in it, and the menu shows it running.
  void traceFromTheCommandLineShowsAsRunning() {
    QTemporaryDir dir;
    const QString path = dir.filePath("startup.txt");
    auto trace = FrameTrace::Open(path, nullptr);
    QVERIFY(trace);
    // The trace is opened before the window starts, so the start-up settings read is written into
    // it.
    Rig rig(std::move(trace));
    QVERIFY(rig.action()->isChecked());
    QCOMPARE(rig.dlg->link().tracePath(), path);
    const QString text = Contents(path);
    QVERIFY2(text.contains(kRequest) && text.contains(kAnswer), qPrintable(text));

    // Stopped elsewhere: the check mark follows when the menu opens.
    rig.dlg->link().StopTrace();
    // The trace was stopped on the link directly, not through the action. Only opening the menu
    // brings the check mark up to date.
    rig.menu()->popup(QPoint(0, 0));
    QVERIFY(!rig.action()->isChecked());
    rig.menu()->close();
  }
};

QTEST_MAIN(FrameTraceWindowTest)
#include "test_frame_trace_window.moc"
