// The main window as a screen reader meets it: every Tab stop named, the
// first control focused at start, fields named by their own labels with the
// hints beside them, combo boxes giving their entry as text, and results and
// connection changes handed to the announcer without moving the focus.
// (What Orca actually speaks is heard with scripts/screen-reader.sh.)
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/dalvo_dlg.h"
#include "app/status_line.h"
#include "device/ui/announcer.h"
#include "device/ui/controls.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;

namespace {

QAccessibleInterface* Acc(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

// What a screen reader names a control by: the label that labels it (not the
// group box around it, which Qt also gives as a label), else its name.
QString HeardName(QWidget* w) {
  QAccessibleInterface* a = Acc(w);
  for (const auto& [label, relation] : a->relations(QAccessible::Label)) {
    auto* labelWidget = qobject_cast<QWidget*>(label->object());
    if (labelWidget && !labelWidget->isAncestorOf(w)) return label->text(QAccessible::Name);
  }
  return a->text(QAccessible::Name);
}

}  // namespace

class ScreenReaderTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  test::RecordingDialogs dialogs_;
  std::shared_ptr<vdev::VirtualDevice> device_;
  std::unique_ptr<CDalvoDlg> dlg_;

  QWidget* w() const { return dlg_.get(); }

 private slots:
  void init() {
    device_ = std::make_shared<vdev::VirtualDevice>();
    dlg_ = test::StartWindow(vdev::MakeInProcessTransport(device_), &dialogs_, dir_.path());
    if (!dlg_->link().deviceOpen()) dlg_->link().FindDevice();
    QVERIFY(dlg_->link().deviceOpen());
    dlg_->show();
    QVERIFY(QTest::qWaitForWindowActive(dlg_.get()));
  }
  void cleanup() {
    dlg_.reset();
    device_.reset();
    dialogs_.clear();
  }

  // From the first control, Tab visits every control once and comes back: no
  // stop without a name, the scroll area none of them.
  void tabChainStartsAtTheFirstControlAndNamesEveryStop() {
    QWidget* first = QApplication::focusWidget();
    QVERIFY(first);
    QCOMPARE(first->property("controlId").toInt(), 1020);
    QCOMPARE(HeardName(first), QStringLiteral("DMX512 mode:"));
    QCOMPARE(dlg_->scrollArea()->focusPolicy(), Qt::NoFocus);

    QSet<QWidget*> seen;
    QWidget* at = first;
    for (int i = 0; i < 200; ++i) {
      QTest::keyClick(at, Qt::Key_Tab);
      at = QApplication::focusWidget();
      QVERIFY(at);
      if (at == first) break;
      QVERIFY2(!seen.contains(at), qPrintable(at->objectName()));
      seen.insert(at);
      const QString id = at->objectName() + u'/' + at->metaObject()->className();
      QVERIFY2(at != dlg_->scrollArea() && !qobject_cast<QScrollArea*>(at), qPrintable(id));
      QVERIFY2(!HeardName(at).trimmed().isEmpty(), qPrintable(id));
    }
    QCOMPARE(at, first);
    QVERIFY2(seen.size() > 60, qPrintable(QString::number(seen.size())));
  }

  // Fields without a label of their own are named by their description, not
  // by the group's title; hints beside a field are part of its name and of
  // its label's, the descriptions stay the label texts.
  void fieldsAreNamedByTheirOwnLabelsAndHints() {
    struct Case {
      int id;
      const char* heard;
      const char* description;
    } cases[] = {
        {1023, "Command text", "Command text"},
        {1057, "Channel range", "Channel range"},
        {1103, "DMX channel mode", "DMX channel mode"},   // a combo box without a label
        {1022, "Baud rate: (RS485/232)", "Baud rate"},
        {1021, "RS485 Address (Address:1~254)", "RS485 Address"},
        {1122, "Start register address: (DMX start channel)", "Start register address"},
        {1123, "Total number of registers: (total number of DMX channels)", "Total number of registers"},
        {1026, "Command list (Note: Select to enable this DMX value range trigger command! Supports 1/2/4/8/16 "
               "DMX channel control modes)", "Command list"},
    };
    for (const auto& c : cases) {
      QWidget* field = Ctl<QWidget>(w(), c.id);
      QCOMPARE(HeardName(field), QString::fromUtf8(c.heard));
      QCOMPARE(field->accessibleDescription(), QString::fromUtf8(c.description));
      QCOMPARE(Acc(field)->text(QAccessible::Description), QString::fromUtf8(c.description));
    }
  }

  // A combo box gives its entry as its text (Orca's value for it) and keeps
  // the list as its child.
  void comboBoxGivesItsEntryAsText() {
    auto* baud = Ctl<QComboBox>(w(), 1022);
    for (int index : {0, 5, baud->count() - 1}) {
      baud->setCurrentIndex(index);
      QAccessibleTextInterface* text = Acc(baud)->textInterface();
      QVERIFY(text);
      QCOMPARE(text->text(0, -1), baud->currentText());
      QCOMPARE(text->characterCount(), baud->currentText().size());
      QCOMPARE(Acc(baud)->text(QAccessible::Value), baud->currentText());
    }
    QCOMPARE(Acc(baud)->role(), QAccessible::ComboBox);
    QCOMPARE(Acc(baud)->childCount(), 1);
    QCOMPARE(Acc(baud)->child(0)->object(), static_cast<QObject*>(baud->view()));
    QCOMPARE(Acc(baud)->indexOfChild(Acc(baud->view())), 0);
  }

  // The list's cells are read with their column headers and the first with
  // its check state; Space toggles the box and the new state is announced.
  void commandListCellsCarryHeadersAndCheckState() {
    auto* list = Ctl<QTreeWidget>(w(), 1026);
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(1));
    QAccessibleTableInterface* table = Acc(list)->tableInterface();
    QVERIFY(table);
    auto cellText = [&](int column) { return table->cellAt(1, column)->text(QAccessible::Name); };
    QCOMPARE(cellText(1), QStringLiteral("Line: 2"));
    QCOMPARE(cellText(3), QStringLiteral("Time"));   // an empty cell: its header
    QVERIFY2(cellText(0).startsWith(QStringLiteral("DMX Value Range: ")), qPrintable(cellText(0)));
    QVERIFY2(cellText(0).endsWith(QStringLiteral(", not enabled")), qPrintable(cellText(0)));

    QAccessibleInterface* announcer = Acc(dlg_->statusLine()->announcer());
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY2(cellText(0).endsWith(QStringLiteral(", enabled")), qPrintable(cellText(0)));
    QCOMPARE(announcer->text(QAccessible::Name), QStringLiteral("Line 2: enabled"));
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(announcer->text(QAccessible::Name), QStringLiteral("Line 2: not enabled"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
    // Tab on to the command edit of this empty line: Orca says nothing for an
    // empty edit taking the focus, so its name is announced.
    QTest::keyClick(list, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Ctl<QLineEdit>(w(), 1023)));
    QCOMPARE(announcer->text(QAccessible::Name), QStringLiteral("Command text"));
  }

  // The edited line's number and byte count are announced once they change.
  void editedLineNumberAndLengthAreAnnounced() {
    auto* list = Ctl<QTreeWidget>(w(), 1026);
    QAccessibleInterface* announcer = Acc(dlg_->statusLine()->announcer());
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(list, Qt::Key_Down);
    QTRY_COMPARE(announcer->text(QAccessible::Name), QStringLiteral("Command line No. 2"));
    QTest::keyClick(list, Qt::Key_Return);   // to the command edit
    auto* command = Ctl<QLineEdit>(w(), 1023);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(command));
    QTest::keyClicks(command, "55 AA 01");
    QTRY_COMPARE(announcer->text(QAccessible::Name), QStringLiteral("Len=3 Bytes"));
  }

  // Each status text and each change of the device information reaches the
  // announcer (a notification named by the text), the focus staying put.
  void resultsAndConnectionChangesAreAnnounced() {
    auto* line = dlg_->statusLine();
    QAccessibleInterface* announcer = Acc(line->announcer());
    QCOMPARE(announcer->role(), QAccessible::Notification);
    auto* address = Ctl<QLineEdit>(w(), 1021);
    address->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(address));

    Ctl<QPushButton>(w(), 1059)->click();   // Read Settings
    QTRY_VERIFY(!Ctl<QPlainTextEdit>(w(), 1000)->toPlainText().isEmpty());
    QCOMPARE(announcer->text(QAccessible::Name), Ctl<QPlainTextEdit>(w(), 1000)->toPlainText().simplified());

    device_->Unplug(0);
    QTRY_COMPARE(announcer->text(QAccessible::Name), QStringLiteral("USB device disconnected!"));
    device_->Replug();
    QTRY_VERIFY2(announcer->text(QAccessible::Name).startsWith(QStringLiteral("USB device Connected-OK")),
                 qPrintable(announcer->text(QAccessible::Name)));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(address));
  }
};

QTEST_MAIN(ScreenReaderTest)
#include "test_screen_reader.moc"
