// Writing and trying commands in the real main window: the "Build..." dialog,
// the reading under the command edit with its hints, the command cell's
// tooltip, and "Send this line now" (button and row menu) against the
// in-process emulated device.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/dalvo_dlg.h"
#include "cmdlist/ui/cmdlist_ui.h"
#include "cmdlist/ui/command_builder_dialog.h"
#include "common/ansi_codec.h"
#include "device/frame.h"
#include "device/ui/controls.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;

namespace {

using Bytes = std::vector<uint8_t>;
// Skips the report's leading byte and keeps the bytes from the code through the r[2] bytes after
// the length byte. For r = {x, 0x3A, 4, 3, 0x90, 0x3C, 0x7F}, r[2] is 4, the end is index 7, and
// the frame is 3A 04 03 90 3C 7F.
Bytes FrameOf(const Report& r) { return Bytes(r.begin() + 1, r.begin() + 3 + r[2]); }

}  // namespace

// init gives each slot a fresh window and an in-process device at version 0x0104, so every area
// count below is out of 32 bytes.
class CommandToolsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  test::RecordingDialogs dialogs_;
  std::shared_ptr<vdev::VirtualDevice> device_;
  std::unique_ptr<CDalvoDlg> dlg_;
  CmdListUi* ui_ = nullptr;

  QWidget* w() const { return dlg_.get(); }
  QTreeWidget* list() const { return Ctl<QTreeWidget>(w(), 1026); }
  QTreeWidgetItem* row(int r) const { return list()->topLevelItem(r); }
  QLineEdit* cmdEdit() const { return Ctl<QLineEdit>(w(), 1023); }
  QString reading() const { return w()->findChild<QLabel*>("commandReading")->text(); }
  QString status() const { return Ctl<QPlainTextEdit>(w(), 1000)->toPlainText(); }
  QPushButton* named(const char* name) const { return w()->findChild<QPushButton*>(name); }
  // Only frames the device received with CMD_UART_SEND, in arrival order, so the frames sent for
  // the line can be compared directly.
  std::vector<Bytes> uartFrames() const {
    std::vector<Bytes> out;
    for (const auto& r : device_->receivedWithCode(CMD_UART_SEND)) out.push_back(FrameOf(r));
    return out;
  }
  void setRow(int r, const QString& cmd, const QString& time, bool checked) {
    ui_->WriteRow(r, CmdListRow{cmd, time, QString(), QString(), checked});
  }
  // Opens the builder with "Build..." and returns it.
  CommandBuilderDialog* openBuilder() {
    named("buildCommandButton")->click();
    auto* d = w()->findChild<CommandBuilderDialog*>();
    // A builder that never appears on screen yields null, and each caller's QVERIFY then stops the
    // slot.
    if (d && !QTest::qWaitForWindowExposed(d)) return nullptr;
    return d;
  }
  template <class T>
  static T* in(QWidget* d, const char* name) {
    return d->findChild<T*>(name);
  }
  static QString shown(QWidget* d, const char* label) { return in<QLabel>(d, label)->text(); }
  // Picks an entry of the row's context menu (as a user does, in the popup).
  void chooseFromRowMenu(int r, const QString& entry, bool* enabled = nullptr) {
    // The check is queued before the signal because the menu it opens is found as the active popup
    // only when the event loop next runs. entry is copied into the lambda.
    QTimer::singleShot(0, [&, entry] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu);
      for (QAction* a : menu->actions()) {
        if (a->text() != entry) continue;
        // The entry's state is reported even when it is disabled; only an enabled entry is
        // triggered.
        if (enabled) *enabled = a->isEnabled();
        if (a->isEnabled()) {
          a->trigger();
        }
      }
      // The menu is closed in every case, also when no entry matched or the match was disabled.
      menu->close();
    });
    // The request is placed at the centre of row r's rectangle, so the menu is the one for that
    // row.
    emit list()->customContextMenuRequested(list()->visualItemRect(row(r)).center());
  }

  void makeWindow(uint16_t version = 0x0104) {
    vdev::Identity id;
    id.version = version;
    device_ = std::make_shared<vdev::VirtualDevice>(id);
    // The pacing scale of 0.05 shortens the window's waits for these quick exchanges.
    dlg_ = test::StartWindow(vdev::MakeInProcessTransport(device_), &dialogs_, dir_.path(), 0.05);
    if (!dlg_->link().deviceOpen()) dlg_->link().FindDevice();
    QVERIFY(dlg_->link().deviceOpen());
    ui_ = dlg_->findChild<CmdListUi*>();
    QVERIFY(ui_);
    // The window is shown because the tests click at viewport positions and open popups, which
    // need a visible, exposed window.
    dlg_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg_.get()));
    // Start-up exchanges must finish first, or their frames and messages would land in the logs
    // cleared just below.
    QTRY_COMPARE(dlg_->worker().runState(), uint8_t{0});
    device_->clearReceived();
    dialogs_.clear();
  }

 private slots:
  // The code page is set once, before any slot builds its window.
  void initTestCase() { SetAnsiCodePageName(QStringLiteral("GBK")); }
  void init() { makeWindow(); }
  // The window is destroyed before the device it reaches through the transport.
  void cleanup() {
    dlg_.reset();
    device_.reset();
    dialogs_.clear();
  }

  void newControlsAreNamedForScreenReaders() {
    for (const char* name : {"buildCommandButton", "sendLineButton"}) {
      QPushButton* b = named(name);
      QVERIFY(b);
      QCOMPARE(b->accessibleName(), b->text());
    }
    QCOMPARE(named("buildCommandButton")->text(), QString("Build..."));
    QCOMPARE(named("sendLineButton")->text(), QString("Send this line now"));
    QCOMPARE(w()->findChild<QLabel*>("commandReading")->accessibleDescription(), QString("Command reading"));
    CommandBuilderDialog* d = openBuilder();
    QVERIFY(d);
    for (QWidget* c : d->findChildren<QWidget*>()) {
      // The edit inside a spin box is skipped; otherwise it would count as a line edit that needs
      // its own description.
      if (qobject_cast<QAbstractSpinBox*>(c->parentWidget())) continue;   // a spin box's own edit
      if (qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) || qobject_cast<QSpinBox*>(c))
        QVERIFY2(!c->accessibleDescription().isEmpty(), qPrintable(c->objectName()));
      if (auto* b = qobject_cast<QPushButton*>(c)) QCOMPARE(b->accessibleName(), b->text());
    }
    QCOMPARE(in<QLineEdit>(d, "midiData1")->accessibleDescription(), QString("Note (C4 = 60, middle C)"));
    d->reject();
  }

  void builderAddsMidiAfterTheLinesCommands() {
    // The line starts with one 3-byte command, which takes 4 area bytes. The default 3-byte MIDI
    // command adds 4 more, giving 8 of 32.
    cmdEdit()->setText("55 AA 01");
    CommandBuilderDialog* d = openBuilder();
    QVERIFY(d);
    // Note on, channel 1, C4, velocity 127: the bytes are shown as they are built.
    QCOMPARE(shown(d, "builtBytes"), QString("90 3C 7F"));
    QCOMPARE(shown(d, "builtReading"), QString("MIDI ch 1 note on C4 (60) velocity 127"));
    QCOMPARE(shown(d, "builtFit"), QString("3 bytes; the line then uses 8 of its 32 command-area bytes."));
    // Channel 10 puts 9 in the low nibble of the status byte (0x99). A#3, two semitones below C4 =
    // 60, is 58 = 0x3A.
    in<QSpinBox>(d, "midiChannel")->setValue(10);
    QLineEdit* note = in<QLineEdit>(d, "midiData1");
    note->selectAll();
    QTest::keyClicks(note, "A#3");
    QCOMPARE(shown(d, "builtBytes"), QString("99 3A 7F"));
    // With the all-notes-off kind the note field is disabled and the bytes become a controller
    // message.
    in<QComboBox>(d, "midiKind")->setCurrentIndex(4);   // all notes off
    QCOMPARE(shown(d, "builtBytes"), QString("B9 7B 00"));
    QVERIFY(!note->isEnabled());
    in<QComboBox>(d, "midiKind")->setCurrentIndex(0);
    // An unreadable note disables Add, and the fit label names the text.
    note->setText("H2");
    QVERIFY(!in<QPushButton>(d, "addCommandButton")->isEnabled());
    QVERIFY(shown(d, "builtFit").startsWith("\"H2\" is not a note"));
    note->setText("60");
    QVERIFY(in<QPushButton>(d, "addCommandButton")->isEnabled());
    in<QPushButton>(d, "addCommandButton")->click();

    QCOMPARE(cmdEdit()->text(), QString("55 AA 01 ;99 3C 7F "));
    // 6 is the data bytes of both commands, 3 + 3, without their length bytes.
    QCOMPARE(Ctl<QLabel>(w(), 1120)->text(), QString("Len=6 Bytes"));
    // The builder is removed after adding, so the test waits until it is gone.
    QTRY_VERIFY(!w()->findChild<CommandBuilderDialog*>());
    // An ordinary command text: "Modify-->" stores it as typed text is stored.
    Ctl<QPushButton>(w(), 1028)->click();
    QCOMPARE(row(0)->text(2), QString("55 AA 01 ;99 3C 7F "));
    // Two commands joined by ";" are stored as a count of 2.
    QCOMPARE(ui_->table().Get(0).cmdCount, uint8_t{2});
    // Stored, but its row is not ticked: the reading says the device will not send it.
    QCOMPARE(reading(), QString("hex 55 AA 01 ; MIDI ch 10 note on C4 (60) velocity 127\n"
                                "Line 1 holds commands but is not ticked: the device does not send them."));
  }

  void builderModbusTextAndHexPages() {
    CommandBuilderDialog* d = openBuilder();
    QVERIFY(d);
    // Tab 1 is the Modbus page. Its function box starts at index 1, the single-register write the
    // readings below name.
    in<QTabWidget>(d, "builderKinds")->setCurrentIndex(1);
    // Write single register, register 2 counted from 1, value 3.
    QCOMPARE(in<QComboBox>(d, "modbusFunction")->currentIndex(), 1);
    // Form 1 counts registers from 1, so register 2 is protocol address 1 (0x0001).
    in<QComboBox>(d, "modbusAddressForm")->setCurrentIndex(1);
    in<QLineEdit>(d, "modbusAddress")->setText("2");
    in<QLineEdit>(d, "modbusValues")->setText("3");
    QCOMPARE(shown(d, "modbusProtocolAddress"), QString("1 (0x0001)"));
    QCOMPARE(shown(d, "builtBytes"), QString("01 06 00 01 00 03 98 0B"));
    QCOMPARE(shown(d, "builtReading"), QString("Modbus slave 1 write register 2 (address 1) = 3, CRC correct"));
    // As the manual numbers it: 40002 is the same register.
    in<QComboBox>(d, "modbusAddressForm")->setCurrentIndex(0);
    in<QLineEdit>(d, "modbusAddress")->setText("40002");
    QCOMPARE(shown(d, "builtBytes"), QString("01 06 00 01 00 03 98 0B"));
    in<QLineEdit>(d, "modbusAddress")->setText("2");
    QCOMPARE(shown(d, "modbusProtocolAddress"), QString("-"));
    QVERIFY(shown(d, "builtFit").startsWith("A holding register number runs from 40001"));
    QVERIFY(!in<QPushButton>(d, "addCommandButton")->isEnabled());

    in<QTabWidget>(d, "builderKinds")->setCurrentIndex(2);
    QTest::keyClicks(in<QLineEdit>(d, "textText"), "PWR ON");
    // The text's bytes are followed by 0D, the carriage return the text page adds unless told
    // otherwise.
    QCOMPARE(shown(d, "builtBytes"), QString("50 57 52 20 4F 4E 0D"));   // CR is the default ending
    QCOMPARE(shown(d, "builtReading"), QString::fromUtf8("text \"PWR ON⏎\""));

    in<QTabWidget>(d, "builderKinds")->setCurrentIndex(3);
    in<QLineEdit>(d, "hexBytes")->setText("01 03 00 00 00 0A");
    // The check chosen at index 4 appends two bytes, C5 CD, to the six typed.
    in<QComboBox>(d, "hexCheck")->setCurrentIndex(4);
    QCOMPARE(shown(d, "builtBytes"), QString("01 03 00 00 00 0A C5 CD"));
    in<QPushButton>(d, "addCommandButton")->click();
    QCOMPARE(cmdEdit()->text(), QString("01 03 00 00 00 0A C5 CD "));
  }

  void commandThatDoesNotFitIsNotAdded() {
    // One 25-byte command takes 26 area bytes: its length byte plus 25.
    const QString full = QString("11 ").repeated(25);   // 26 of 32 area bytes
    cmdEdit()->setText(full);
    CommandBuilderDialog* d = openBuilder();
    QVERIFY(d);
    // The Modbus page's default request is 8 bytes, 9 area bytes with its length byte, so the line
    // would need 26 + 9 = 35 of 32.
    in<QTabWidget>(d, "builderKinds")->setCurrentIndex(1);   // an 8-byte request: 35 > 32
    QVERIFY(!in<QPushButton>(d, "addCommandButton")->isEnabled());
    QVERIFY2(shown(d, "builtFit").startsWith("The command does not fit: the line would use 35 of its 32"),
             qPrintable(shown(d, "builtFit")));
    // accept is not honoured while the command does not fit: the dialog stays open and the edit
    // keeps its text.
    d->accept();   // even pressed through, the line keeps its text
    QVERIFY(d->isVisible());
    QCOMPARE(cmdEdit()->text(), full);
    d->reject();
    QVERIFY(dialogs_.texts().isEmpty());
  }

  void readingUnderTheEditWithHints() {
    // Row 0 holds a Modbus write whose reading is checked later as the command cell's tooltip.
    setRow(0, "01 06 00 01 00 03 98 0B ", "10", true);
    QTest::keyClicks(cmdEdit(), "90 3C 7F");
    QCOMPARE(reading(), QString("MIDI ch 1 note on C4 (60) velocity 127"));

    // Decimal typed as hex.
    cmdEdit()->clear();
    // Each pair of digits is taken as a hex byte, so "127" becomes 12 07, and the hint offers 7F,
    // which is 127 in decimal.
    QTest::keyClicks(cmdEdit(), "90 60 127");
    QCOMPARE(reading(), QString("hex 90 60 12 07\n\"127\" is read as 12 07: did you mean 7F?"));

    // Text typed into the edit is cut at its first letter that is no hex digit: said so.
    cmdEdit()->setText("PWR ON");   // pasted
    // The edit keeps only what comes before the first letter that is not a hex digit. "P" is
    // first, so nothing is left.
    QCOMPARE(cmdEdit()->text(), QString(""));
    QCOMPARE(reading(), QString("\"P\" is not a hex digit: to send text, use Build... > Text"));
    QTest::keyClicks(cmdEdit(), "55");
    QCOMPARE(reading(), QString("hex 55"));
    QVERIFY(dialogs_.texts().isEmpty());   // hints, never message boxes

    // A line that holds commands but is not ticked.
    setRow(4, "55 AA 01 ", "10", false);
    // The click lands 5 pixels into column 2 at the row's centre, which puts the row's command
    // into the edit.
    list()->scrollToItem(row(4));   // the list may show fewer rows than five
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      QPoint(list()->columnViewportPosition(2) + 5, list()->visualItemRect(row(4)).center().y()));
    QCOMPARE(cmdEdit()->text(), QString("55 AA 01 "));
    QCOMPARE(reading(), QString("hex 55 AA 01\nLine 5 holds commands but is not ticked: the device does not send them."));
    // Ticking the row removes the not-ticked note from the reading at once.
    row(4)->setCheckState(0, Qt::Checked);
    QCOMPARE(reading(), QString("hex 55 AA 01"));

    // The same reading is the command cell's tooltip.
    QCOMPARE(row(0)->toolTip(2), QString("Modbus slave 1 write register 2 (address 1) = 3, CRC correct"));
    QCOMPARE(row(4)->toolTip(2), QString("hex 55 AA 01"));
    row(4)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(row(4)->toolTip(2),
             QString("hex 55 AA 01\nLine 5 holds commands but is not ticked: the device does not send them."));
    // A row without commands has an empty tooltip.
    QCOMPARE(row(7)->toolTip(2), QString(""));
  }

  void sendLineNowFromTheEditorAndTheRowMenu() {
    // The editor: its commands with its interval, as debug-sender frames.
    cmdEdit()->setText("90 3C 7F;80 3C 00");
    // Field 1032 holds the 200 ms that the status reports between the two commands.
    Ctl<QLineEdit>(w(), 1032)->setText("200");
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      QPoint(list()->columnViewportPosition(2) + 5, list()->visualItemRect(row(2)).center().y()));
    named("sendLineButton")->click();
    QTRY_COMPARE(uartFrames().size(), size_t{2});
    // In each frame, 4 counts the byte 3 and the three command bytes that follow it.
    QCOMPARE(uartFrames(), (std::vector<Bytes>{{0x3A, 4, 3, 0x90, 0x3C, 0x7F}, {0x3A, 4, 3, 0x80, 0x3C, 0x00}}));
    QTRY_COMPARE(status(), QString("Line 3 sent out of the serial port: 90 3C 7F ; 80 3C 00 (200 ms between the commands)"));
    QTRY_COMPARE(dlg_->worker().runState(), uint8_t{0});
    QVERIFY(dialogs_.texts().isEmpty());

    // A row's menu: the row's own commands and interval.
    device_->clearReceived();
    setRow(6, "01 06 00 01 00 03 98 0B ", "15", true);
    chooseFromRowMenu(6, "Send this line now");
    QTRY_COMPARE(uartFrames().size(), size_t{1});
    // The length 9 counts the byte 8 and the eight bytes of the Modbus request.
    QCOMPARE(uartFrames()[0], (Bytes{0x3A, 9, 8, 0x01, 0x06, 0x00, 0x01, 0x00, 0x03, 0x98, 0x0B}));
    QTRY_COMPARE(status(), QString("Line 7 sent out of the serial port: 01 06 00 01 00 03 98 0B"));
    QTRY_COMPARE(dlg_->worker().runState(), uint8_t{0});

    // An empty row offers nothing to send; "Build..." from its menu builds for it.
    bool enabled = true;
    chooseFromRowMenu(9, "Send this line now", &enabled);
    QVERIFY(!enabled);
    chooseFromRowMenu(9, "Build...");
    auto* d = w()->findChild<CommandBuilderDialog*>();
    QVERIFY(d);
    // Label 1029 shows 10, the line number of row 9. The row is empty, so the 3-byte default uses
    // 4 of 32.
    QCOMPARE(Ctl<QLabel>(w(), 1029)->text(), QString("10"));
    QCOMPARE(shown(d, "builtFit"), QString("3 bytes; the line then uses 4 of its 32 command-area bytes."));
    d->reject();
  }

  void sendLineIsRefusedAsOtherDeviceCommandsAre() {
    named("sendLineButton")->click();   // nothing in the edit
    QCOMPARE(dialogs_.texts(), QStringList{"Command empty!!"});

    dialogs_.clear();
    cmdEdit()->setText("55");
    // The run state is set by hand to look like a running job and reset right after, so the unplug
    // check is not refused for the same reason.
    dlg_->worker().SetRunState(kRunLiveOutput);   // a job in progress
    named("sendLineButton")->click();
    QCOMPARE(dialogs_.texts(), QStringList{"Running...!!! Operation not allowed!!!"});
    dlg_->worker().SetRunState(kRunIdle);

    dialogs_.clear();
    device_->Unplug();
    // The link is told of the removal, so the button reports no device and no frame reaches the
    // device.
    dlg_->link().OnRemoved(QString::fromLatin1(vdev::kInProcessPath));
    named("sendLineButton")->click();
    QCOMPARE(dialogs_.texts(), QStringList{"USB device not found!"});
    QVERIFY(uartFrames().empty());
  }
};

QTEST_MAIN(CommandToolsTest)
#include "test_command_tools.moc"
