// dalvo-guide-shots: the pictures of the user guide (docs/guide.md), taken from
// the real windows against the emulated converter in this process.
//
//   dalvo-guide-shots --language en|zh_CN --out DIR
//
// Each job of the guide is carried out as a user would (controls found by
// their ids, buttons clicked, message boxes shown and answered) and the part of
// the window it concerns is saved as DIR/guide-NAME.png (guide-NAME-zh_CN.png
// in Chinese). Run by scripts/screenshots.sh, on Qt's offscreen platform.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <deque>
#include <memory>

#include "app/dalvo_dlg.h"
#include "app/language.h"
#include "device/ui/controls.h"
#include "device/ui/user_dialogs.h"
#include "testwin/ui/dialig_test.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;

namespace {

QString g_outDir;
QString g_suffix;  // "" or "-zh_CN"
int g_failures = 0;

void Fail(const QString& what) {
  std::fprintf(stderr, "dalvo-guide-shots: %s\n", qPrintable(what));
  ++g_failures;
}

void Save(QWidget* w, const QString& name) {
  if (!w) return Fail(name + ": nothing to take");
  const QString path = QDir(g_outDir).filePath(QStringLiteral("guide-%1%2.png").arg(name, g_suffix));
  if (!w->grab().save(path)) return Fail("cannot write " + path);
  std::printf("%s\n", qPrintable(path));
}

// Runs the event loop until pred holds (false after timeoutMs).
template <class Pred>
bool WaitUntil(Pred pred, int timeoutMs = 20000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!pred()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

void Settle(int ms = 300) {
  WaitUntil([] { return false; }, ms);
}

// The real message boxes, taken when a picture of one is asked for; questions
// are answered Yes and file dialogs with the names queued.
class ShotDialogs : public UserDialogs {
 public:
  std::deque<QString> files;
  QString shotName;        // the next message box is saved under this name
  QStringList messages;    // every message shown

  void ShowMessage(QWidget* owner, const QString& text, const QString& caption, Icon icon) override {
    messages << text;
    if (shotName.isEmpty()) return;
    const QString name = std::exchange(shotName, QString());
    QTimer::singleShot(200, [name] {
      QWidget* box = QApplication::activeModalWidget();
      Save(box, name);
      if (box) box->close();
    });
    real_.ShowMessage(owner, text, caption, icon);
  }
  bool AskYesNo(QWidget*, const QString&, const QString&) override { return true; }
  // Edits made for a picture are not kept: the window may close, a read may replace them.
  Unsaved AskSaveDiscardCancel(QWidget*, const QString&, const QString&) override { return Unsaved::Discard; }
  bool AskReplaceCancel(QWidget*, const QString&, const QString&) override { return true; }
  QString ChooseItem(QWidget*, const QString&, const QString&, const QStringList&, int, bool) override { return {}; }
  // The backups offered before an upgrade or a factory reset: not taken.
  bool AskYesNoDefaultYes(QWidget*, const QString&, const QString&) override { return false; }
  QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return Next(); }
  QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return Next(); }

 private:
  QString Next() {
    if (files.empty()) return {};
    QString f = files.front();
    files.pop_front();
    return f;
  }
  QtUserDialogs real_;
};

QGroupBox* GroupOf(QWidget* control) {
  for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g;
  }
  return nullptr;
}
// The outermost group box that holds the control (a settings group, not its inner boxes).
QGroupBox* OuterGroupOf(QWidget* control) {
  QGroupBox* outer = GroupOf(control);
  while (QGroupBox* up = GroupOf(outer)) outer = up;
  return outer;
}

void SetText(QWidget* root, int id, const QString& text) { MustCtl<QLineEdit>(root, id)->setText(text); }
void Choose(QWidget* root, int id, int index) {
  auto* c = MustCtl<QComboBox>(root, id);
  c->setCurrentIndex(index);
  emit c->activated(index);
}
void Click(QWidget* root, int id) { MustCtl<QAbstractButton>(root, id)->click(); }
QString Status(QWidget* root) { return MustCtl<QPlainTextEdit>(root, 1000)->toPlainText(); }

struct Window {
  std::shared_ptr<vdev::VirtualDevice> device;
  std::unique_ptr<CDalvoDlg> dlg;
};

Window Start(ShotDialogs& dialogs, const QString& dir, bool plugged) {
  vdev::Timing timing;
  timing.restartDelayMs = 5;
  timing.offBusMs = 50;
  timing.loaderReadyMs = 10;
  timing.verifyMs = 10;
  timing.appStartDelayMs = 200;
  Window w;
  w.device = std::make_shared<vdev::VirtualDevice>(vdev::Identity{}, timing);
  if (!plugged) w.device->Unplug();
  DlgOptions o;
  o.transport = vdev::MakeInProcessTransport(w.device);
  o.dialogs = &dialogs;
  o.pacingScale = 0.2;
  o.baseDir = dir;
  w.dlg = std::make_unique<CDalvoDlg>(std::move(o));
  w.dlg->Startup();
  // The whole content, as on a screen large enough for it.
  QSize size = w.dlg->scrollArea()->widget()->sizeHint();
  size.rheight() += w.dlg->menuBar()->sizeHint().height();
  w.dlg->resize(size);
  w.dlg->show();
  return w;
}

bool Idle(CDalvoDlg* dlg) { return dlg->worker().runState() == 0; }

// Writes one trigger line through the editor: the row clicked, the texts typed,
// its box ticked, "Modify-->   Command line" pressed.
void WriteLine(QWidget* root, int row, const QString& commands, const QString& interval, const QString& remark) {
  auto* list = MustCtl<QTreeWidget>(root, 1026);
  QTreeWidgetItem* item = list->topLevelItem(row);
  list->scrollToItem(item);
  const QRect r = list->visualItemRect(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 60, r.center().y()));
  item->setCheckState(0, Qt::Checked);
  SetText(root, 1023, commands);
  SetText(root, 1032, interval);
  SetText(root, 1015, remark);
  Click(root, 1028);
}

void Shots(const QString& language) {
  const bool zh = language == QLatin1String(kLanguageChinese);
  // The files of the jobs, in a folder of a fixed name (the pictures show it).
  QDir dir(QDir::temp().filePath(QStringLiteral("dalvo-guide")));
  dir.removeRecursively();
  if (!QDir().mkpath(dir.path())) return Fail("cannot make " + dir.path());
  ShotDialogs dialogs;

  // Without a converter: the message of the start.
  {
    dialogs.shotName = QStringLiteral("not-found");
    Window w = Start(dialogs, dir.path(), false);
    if (!WaitUntil([&] { return dialogs.shotName.isEmpty() && !QApplication::activeModalWidget(); }))
      Fail("no message without a converter");
  }

  Window w = Start(dialogs, dir.path(), true);
  CDalvoDlg* dlg = w.dlg.get();
  if (!WaitUntil([&] { return dlg->link().deviceOpen() && Idle(dlg) && !Status(dlg).isEmpty(); }))
    return Fail("the window did not find the emulated converter");
  Settle();
  Save(dlg, QStringLiteral("start"));

  // Serial and DMX settings, written to the converter.
  Choose(dlg, 1022, 3);
  SetText(dlg, 1021, QStringLiteral("1"));
  SetText(dlg, 1102, QStringLiteral("17"));
  Click(dlg, 1053);
  WaitUntil([&] { return Idle(dlg); });
  Settle();
  Save(OuterGroupOf(Ctl(dlg, 1020)), QStringLiteral("serial"));

  // Trigger lines: written, ticked and burnt.
  WriteLine(dlg, 0, QStringLiteral("55 AA 01;55 AA 02"), QStringLiteral("100"), zh ? QStringLiteral("开烟机") : QStringLiteral("fog on"));
  WriteLine(dlg, 1, QStringLiteral("55 AA 03"), QStringLiteral("10"), zh ? QStringLiteral("关烟机") : QStringLiteral("fog off"));
  WriteLine(dlg, 4, QStringLiteral("90 3C 7F"), QStringLiteral("10"), zh ? QStringLiteral("MIDI 音符") : QStringLiteral("MIDI note on"));
  MustCtl<QTreeWidget>(dlg, 1026)->scrollToTop();
  Click(dlg, 1054);
  if (!WaitUntil([&] { return !Idle(dlg); }, 3000) || !WaitUntil([&] { return Idle(dlg); }))
    Fail("the burn did not run");
  Settle();
  Save(OuterGroupOf(Ctl(dlg, 1026)), QStringLiteral("command-list"));
  Save(MustCtl(dlg, 1000), QStringLiteral("status"));

  // Switch inputs: K1 sends line 1 when closed and line 2 when opened.
  Choose(dlg, 1030, 1);
  Choose(dlg, 1031, 2);
  Choose(dlg, 1109, 1);
  Click(dlg, 1058);
  WaitUntil([&] { return Idle(dlg); });
  Settle();
  Save(OuterGroupOf(Ctl(dlg, 1030)), QStringLiteral("switch"));

  // Byte stream and Modbus master.
  SetText(dlg, 1033, QStringLiteral("55 AA"));
  SetText(dlg, 1050, QStringLiteral("00 80 FF"));
  Click(dlg, 1051);
  Settle();
  Save(OuterGroupOf(Ctl(dlg, 1033)), QStringLiteral("stream"));
  Save(OuterGroupOf(Ctl(dlg, 1121)), QStringLiteral("modbus"));

  // The Device menu.
  if (QMenu* menu = dlg->findChild<QMenu*>(QStringLiteral("deviceMenu"))) {
    menu->popup(dlg->mapToGlobal(QPoint(0, dlg->menuBar()->height())));
    Settle();
    Save(menu, QStringLiteral("device-menu"));
    menu->close();
  } else {
    Fail("no Device menu");
  }

  // A backup, then the commissioning window restoring the converter from it.
  const QString backup = dir.filePath(QStringLiteral("master.ini"));
  dialogs.files.push_back(backup);
  dlg->findChild<QAction*>(QStringLiteral("backupAction"))->trigger();
  if (!WaitUntil([&] { return QFile::exists(backup) && Idle(dlg) && !QApplication::activeModalWidget(); }))
    Fail("the backup was not saved: " + dialogs.messages.join(QStringLiteral(" | ")).toUtf8().toPercentEncoding(" |") + " / " + Status(dlg));
  Settle();
  dialogs.files.push_back(backup);
  dlg->findChild<QAction*>(QStringLiteral("restoreEachAction"))->trigger();
  auto* each = dlg->findChild<QDialog*>(QStringLiteral("eachUnitDialog"));
  auto* table = each ? each->findChild<QTableWidget*>(QStringLiteral("eachTable")) : nullptr;
  if (each && table && WaitUntil([&] { return table->rowCount() > 0; }, 60000)) {
    Settle(500);
    Save(each, QStringLiteral("each"));
  } else {
    Fail("the commissioning window restored no converter");
  }
  if (each) {
    if (auto* stop = each->findChild<QPushButton*>(QStringLiteral("eachStop"))) stop->click();
    WaitUntil([&] { return Idle(dlg); });
    each->close();
  }
  // Busy: a button pressed while a job runs (the burn's own count message is
  // not taken).
  Click(dlg, 1054);
  dialogs.shotName = QStringLiteral("busy");
  Click(dlg, 1059);
  WaitUntil([&] { return Idle(dlg) && !QApplication::activeModalWidget(); });
  if (!dialogs.shotName.isEmpty()) Fail("no busy message");
  dialogs.shotName.clear();
  Settle();

  // Firmware upgrade from an image named after the model.
  const QString image = dir.filePath(w.device->identity().product + QStringLiteral(".kro"));
  {
    QFile f(image);
    QByteArray bytes(32768, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + i / 97) & 0xFF);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return Fail("cannot write " + image);
  }
  dialogs.files.push_back(image);
  Click(dlg, 1004);
  Click(dlg, 1002);
  if (!WaitUntil([&] { return !Idle(dlg); }, 10000) || !WaitUntil([&] { return Idle(dlg); }, 120000))
    Fail("the upgrade did not run");
  WaitUntil([&] { return dlg->link().deviceOpen(); });
  Settle(500);
  Save(OuterGroupOf(Ctl(dlg, 1004)), QStringLiteral("upgrade"));

  // The test window.
  Click(dlg, 1075);
  CDialigTest* test = nullptr;
  WaitUntil([&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* t = qobject_cast<CDialigTest*>(top); t && t->isVisible()) test = t;
    }
    return test != nullptr;
  });
  if (test) {
    Settle(500);
    Save(test, QStringLiteral("test-window"));
    test->close();
    WaitUntil([&] { return Idle(dlg); });
  } else {
    Fail("the test window did not open");
  }

  Settle();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("dalvo-config"));
  QString language = QString::fromLatin1(kLanguageEnglish);
  const QStringList args = QApplication::arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--language")) language = args[i + 1];
    else if (args[i] == QLatin1String("--out")) g_outDir = args[i + 1];
  }
  if (g_outDir.isEmpty() || (language != QLatin1String(kLanguageEnglish) && language != QLatin1String(kLanguageChinese))) {
    std::fprintf(stderr, "usage: dalvo-guide-shots --language en|zh_CN --out DIR\n");
    return 2;
  }
  if (!InstallTranslation(&app, language)) {
    std::fprintf(stderr, "dalvo-guide-shots: the %s translation cannot be loaded\n", qPrintable(language));
    return 1;
  }
  g_suffix = language == QLatin1String(kLanguageEnglish) ? QString() : QStringLiteral("-") + language;
  QDir().mkpath(g_outDir);
  Shots(language);
  return g_failures == 0 ? 0 : 1;
}
