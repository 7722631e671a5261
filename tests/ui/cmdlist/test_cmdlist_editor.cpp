// The command list in the real main window: set-up, DMX ranges, the line
// editor, and the list file buttons.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/dalvo_dlg.h"
#include "cmdlist/ui/cmdlist_ui.h"
#include "common/ansi_codec.h"
#include "device/ui/controls.h"
#include "device/ui/user_dialogs.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;

namespace {

// Expected message text when a command is longer than firmware 0x0104 allows; compared whole
// against what the dialogs record, so any change to the window's wording must be made here too.
const QString kOldTooLong =
    "The command is too long!!You can upgrade to V1.5, Supports up to 51 bytes;The current "
    "version supports MaxLen=31 Bytes";
// Expected message when the interval edit holds a value outside 1 to 10000, including an empty
// edit.
const QString kIntervalText = "The command interval must be within 1ms~10000ms";

// Builds n space-separated, two-digit, upper-case hex bytes counting up from first; for example
// Hex(3) gives "01 02 03" and Hex(2, 48) gives "30 31".
QString Hex(int n, int first = 1) {
  QString t;
  // The mask keeps each byte to two digits, so a run past 0xFF wraps: with first 250, the eleventh
  // byte is 260 & 0xFF = 4, written "04".
  for (int i = 0; i < n; ++i) t += QStringLiteral("%1 ").arg((first + i) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
  return t.trimmed();
}

}  // namespace

// Drives the command list part of a real main window, connected in-process to a virtual device,
// through its widgets. A fresh window is built before every test and torn down after it.
class CmdListEditorTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Records every message and question the window shows. It answers file dialogs from fileAnswers
  // in order and the unsaved-changes question from unsavedAnswers; an empty fileAnswers makes a
  // file dialog act as cancelled.
  test::RecordingDialogs dialogs_;
  // Shared with the in-process transport, so the window and the test reach the same virtual
  // device.
  std::shared_ptr<vdev::VirtualDevice> device_;
  // Owns the window under test; cleanup() resets it before device_.
  std::unique_ptr<CDalvoDlg> dlg_;
  CmdListUi* ui_ = nullptr;

  QWidget* w() const { return dlg_.get(); }
  // The command list tree; the other helpers find editors, labels, buttons and combos by the same
  // numeric ids the window uses.
  QTreeWidget* list() const { return Ctl<QTreeWidget>(w(), 1026); }
  QTreeWidgetItem* row(int r) const { return list()->topLevelItem(r); }
  QLineEdit* edit(int id) const { return Ctl<QLineEdit>(w(), id); }
  QString label(int id) const { return Ctl<QLabel>(w(), id)->text(); }
  void click(int id) { Ctl<QPushButton>(w(), id)->click(); }
  // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
  // signal is emitted by hand to reach the window's handler.
  void chooseCombo(int id, int index) {
    auto* c = Ctl<QComboBox>(w(), id);
    c->setCurrentIndex(index);
    emit c->activated(index);
  }
  // Clicks 5 pixels inside the given column, at the row's vertical centre. The default column 2 is
  // the command text, away from the check box.
  void clickRow(int r, int column = 2) {
    list()->scrollToItem(row(r));   // the list shows a few rows and scrolls
    const QRect rect = list()->visualItemRect(row(r));
    const int x = list()->header()->sectionViewportPosition(column) + 5;
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
  }
  void clickCheckBox(int r) {
    // The check box sits at the start of column 0.
    list()->scrollToItem(row(r));
    const QRect rect = list()->visualItemRect(row(r));
    // 10 pixels from the left edge of column 0 lands on the check box rather than on the range
    // text.
    const int x = list()->header()->sectionViewportPosition(0) + 10;
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
  }
  // Writes a row through CmdListUi::WriteRow instead of the editors, so no validation message is
  // shown. The third field of CmdListRow is left empty.
  void setRow(int r, const QString& cmd, const QString& time, bool checked, const QString& remark = {}) {
    ui_->WriteRow(r, CmdListRow{cmd, time, QString(), remark, checked});
  }

  // Builds a virtual device reporting the given firmware version and starts a window on it, with
  // the temporary folder as its working path. If the window did not open the device at start-up,
  // one FindDevice call is made. QVERIFY failures return from this helper only.
  void makeWindow(uint16_t version) {
    vdev::Identity id;
    id.version = version;
    device_ = std::make_shared<vdev::VirtualDevice>(id);
    dlg_ = test::StartWindow(vdev::MakeInProcessTransport(device_), &dialogs_, dir_.path(), 0.05);
    if (!dlg_->link().deviceOpen()) dlg_->link().FindDevice();
    QVERIFY(dlg_->link().deviceOpen());
    ui_ = dlg_->findChild<CmdListUi*>();
    QVERIFY(ui_);
    dlg_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg_.get()));
    // Messages shown while starting are dropped, so each test sees only its own.
    dialogs_.clear();
  }

 private slots:
  // Runs once, before any window exists; the save and import round trip checks that a Chinese
  // remark comes back unchanged.
  void initTestCase() { SetAnsiCodePageName(QStringLiteral("GBK")); }
  void init() { makeWindow(0x0104); }   // firmware 1.4: command-area limit 32
  // The window goes before the device it talks to. fileAnswers is emptied separately, so an answer
  // a test left unused cannot be taken by the next test's dialog.
  void cleanup() {
    dlg_.reset();
    device_.reset();
    dialogs_.clear();
    dialogs_.fileAnswers.clear();
  }

  // The range label of row r is CH1 from r*8 to r*8+7, so the last row, 31, reads "CH1= 248-255".
  // Each row starts unchecked and empty, with interval 10 and line label "0".
  void startShowsThirtyTwoUncheckedRows() {
    QCOMPARE(list()->columnCount(), 6);
    const char* headers[] = {"DMX Value Range", "Line", "HEX Command(Multiple Commands,Add\";\"Separat)",
                             "Time", "Bytes", "Function Remarks"};
    const int widths[] = {115, 40, 450, 40, 45, 140};
    for (int c = 0; c < 6; ++c) {
      QCOMPARE(list()->headerItem()->text(c), QString(headers[c]));
      if (c < 5) QCOMPARE(list()->columnWidth(c), widths[c]);
    }
    // The remarks take the rest of the width, at a wide and a narrow window.
    for (int width : {1600, 1000}) {
      w()->resize(width, w()->height());
      // QTRY_COMPARE waits, because the layout after a resize is applied later. The remarks column
      // must end exactly at the viewport's right edge.
      QTRY_COMPARE(list()->header()->sectionPosition(5) + list()->columnWidth(5), list()->viewport()->width());
      QVERIFY(list()->columnWidth(5) > 140);
    }
    QCOMPARE(list()->topLevelItemCount(), 32);
    for (int r = 0; r < 32; ++r) {
      QCOMPARE(row(r)->text(1), QString::number(r + 1));
      QCOMPARE(row(r)->text(0), QStringLiteral("CH1= %1-%2").arg(r * 8).arg(r * 8 + 7));
      QCOMPARE(row(r)->checkState(0), Qt::Unchecked);
      QVERIFY(row(r)->text(2).isEmpty());
    }
    QCOMPARE(edit(1032)->text(), QString("10"));
    QCOMPARE(label(1029), QString("0"));
    QCOMPARE(ui_->m_curLine, 0);
    auto* mode = Ctl<QComboBox>(w(), 1103);
    QCOMPARE(mode->count(), 5);
    QCOMPARE(mode->currentIndex(), 0);
    QCOMPARE(mode->itemText(4), QString("16CH Mode"));
    QVERIFY(list()->selectionBehavior() == QAbstractItemView::SelectRows);
    QVERIFY(dialogs_.texts().isEmpty());
  }

  // Changing the DMX mode rewrites only column 0; the command, check state and remark of a row
  // stay.
  void dmxModeRelabelsRangesOnly() {
    setRow(0, "55 AA", "10", true, "pump");
    // With index 4, each of the 16 channels gets two rows, 0-127 and 128-255, so rows 30 and 31
    // belong to CH16.
    chooseCombo(1103, 4);
    QCOMPARE(row(0)->text(0), QString("CH1= 0-127"));
    QCOMPARE(row(1)->text(0), QString("CH1= 128-255"));
    QCOMPARE(row(30)->text(0), QString("CH16= 0-127"));
    QCOMPARE(row(31)->text(0), QString("CH16= 128-255"));
    QCOMPARE(row(0)->text(2), QString("55 AA"));
    QCOMPARE(row(0)->checkState(0), Qt::Checked);
    {
      // serialSetting is shared with other threads and read under its mutex; the mode index chosen
      // is stored as it stands.
      std::lock_guard lock(dlg_->state().serialMutex);
      QCOMPARE(dlg_->state().serialSetting.dmxChannelMode, uint8_t{4});
    }
    chooseCombo(1103, 1);
    // With index 1, row 16 starts CH2 at 0-15, so each channel there takes 16 rows of 16 values.
    QCOMPARE(row(16)->text(0), QString("CH2= 0-15"));
  }

  // Typed text keeps only what comes before the first character that is not allowed. A trailing
  // single digit still counts as a byte: "55 AA 0" reads Len=3.
  void commandTextIsCutAtTheFirstBadCharacter() {
    edit(1023)->setFocus();
    QTest::keyClicks(edit(1023), "55 AA 0G");
    QCOMPARE(edit(1023)->text(), QString("55 AA 0"));
    QCOMPARE(edit(1023)->cursorPosition(), 7);
    QVERIFY(!edit(1023)->hasSelectedText());
    QCOMPARE(label(1120), QString("Len=3 Bytes"));

    // A comma in pasted text cuts it there, just like a bad typed key.
    edit(1023)->setText("01 02,03 04");   // pasted
    QCOMPARE(edit(1023)->text(), QString("01 02"));
    QCOMPARE(label(1120), QString("Len=2 Bytes"));

    // An emptied edit leaves the label as it was.
    edit(1023)->setText("");
    QCOMPARE(label(1120), QString("Len=2 Bytes"));
    QVERIFY(dialogs_.texts().isEmpty());
  }

  // Thirty-one bytes fit; one more byte makes the text too long. The length label then drops to 0
  // and the too-long message is shown.
  void commandTextTooLongShowsMessageAndZeroLength() {
    edit(1023)->setText(Hex(31));
    QCOMPARE(label(1120), QString("Len=31 Bytes"));
    edit(1023)->setCursorPosition(edit(1023)->text().size());
    edit(1023)->setFocus();
    QTest::keyClicks(edit(1023), " 7");
    QCOMPARE(label(1120), QString("Len=0 Bytes"));
    QCOMPARE(dialogs_.lastText(), kOldTooLong);
    QCOMPARE(dialogs_.messages().back().caption, StandardCaption());
  }

  // A programmatic setText is checked at once. 1 and 10000 are the inclusive bounds; 0, 10001 and
  // the empty text each give one message and the value 10.
  void intervalOutOfRangeResetsToTen() {
    struct {
      const char* text;
      bool reset;
    } cases[] = {{"0", true}, {"10001", true}, {"", true}, {"10000", false}, {"1", false}, {"250", false}};
    for (const auto& c : cases) {
      dialogs_.clear();
      edit(1032)->setText(c.text);
      QCOMPARE(edit(1032)->text(), c.reset ? QString("10") : QString(c.text));
      if (c.reset) {
        QCOMPARE(dialogs_.texts(), QStringList{kIntervalText});
        QCOMPARE(dialogs_.messages().back().caption, ProgramTitle());
      } else {
        QVERIFY(dialogs_.texts().isEmpty());
      }
    }
  }

  // Typed with real keys, the interval is checked when the edit is done, not
  // on the empty text on the way to a new number.
  void typedIntervalIsCheckedWhenTheEditIsDone() {
    // Row 1 has an empty time, so selecting it leaves the interval edit's text as it was.
    setRow(1, "01", "", false);
    clickRow(1);
    // Select-all and Backspace pass the edit through the empty text. The assertions after each
    // call show that this passing empty text gives no message.
    auto typeOver = [this](const QString& digits) {
      QLineEdit* e = edit(1032);
      e->setFocus();
      QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(e, Qt::Key_Backspace);
      QTest::keyClicks(e, digits);
    };
    dialogs_.clear();
    typeOver("250");
    QCOMPARE(edit(1032)->text(), QString("250"));
    QTest::keyClick(edit(1032), Qt::Key_Return);
    QVERIFY(dialogs_.texts().isEmpty());
    // Modify stores the typed interval both in the row's time column and in the table record.
    click(1028);
    QCOMPARE(row(1)->text(3), QString("250"));
    QCOMPARE(ui_->table().Get(1).intervalMs, uint16_t{250});

    // Out of range: Enter, focus leaving, or Modify give the message and "10";
    // Modify then stores nothing.
    struct {
      const char* how;
      const char* typed;
    } ends[] = {{"enter", "0"}, {"focus", "10001"}, {"modify", "20000"}};
    for (const auto& c : ends) {
      dialogs_.clear();
      typeOver(c.typed);
      QCOMPARE(edit(1032)->text(), QString(c.typed));
      QVERIFY(dialogs_.texts().isEmpty());
      const QString how = c.how;
      if (how == "enter") QTest::keyClick(edit(1032), Qt::Key_Return);
      if (how == "focus") edit(1015)->setFocus();
      if (how == "modify") click(1028);
      QCOMPARE(edit(1032)->text(), QString("10"));
      QCOMPARE(dialogs_.texts(), QStringList{kIntervalText});
      // The rejected value never reaches the row, which keeps the 250 stored above.
      QCOMPARE(row(1)->text(3), QString("250"));
    }
  }

  // The keyboard works the list as the mouse does.
  void arrowKeysOpenTheLineSpaceTicksEnterEdits() {
    // Row r gets two bytes starting at r*16, time 100+r and remark "r"+r; row 4, for example,
    // holds "40 41" and 104.
    for (int r = 0; r < 6; ++r) setRow(r, Hex(2, r * 16), QString::number(100 + r), false, QStringLiteral("r%1").arg(r));
    clickRow(0);
    for (int i = 0; i < 4; ++i) QTest::keyClick(list(), Qt::Key_Down);
    // m_curLine counts from 0, while label 1029 shows the line counting from 1.
    QCOMPARE(ui_->m_curLine, 4);
    QCOMPARE(label(1029), QString("5"));
    QCOMPARE(edit(1023)->text(), row(4)->text(2));
    QCOMPARE(edit(1032)->text(), QString("104"));
    QCOMPARE(edit(1015)->text(), QString("r4"));
    QTest::keyClick(list(), Qt::Key_Up);
    QCOMPARE(label(1029), QString("4"));
    QCOMPARE(edit(1015)->text(), QString("r3"));

    // Space ticks the box of the current row and its record at once.
    QTest::keyClick(list(), Qt::Key_Space);
    QCOMPARE(row(3)->checkState(0), Qt::Checked);
    QCOMPARE(ui_->table().Get(3).enabled, uint8_t{1});
    QTest::keyClick(list(), Qt::Key_Space);
    QCOMPARE(row(3)->checkState(0), Qt::Unchecked);

    // Enter goes to the command edit; Modify writes the line shown.
    QTest::keyClick(list(), Qt::Key_Return);
    QVERIFY(edit(1023)->hasFocus());
    // Enter leaves the cursor at the end, so " 99" is appended to row 3's "30 31". The stored text
    // puts a space after every byte.
    QTest::keyClicks(edit(1023), " 99");
    click(1028);
    QCOMPARE(row(3)->text(2), QString("30 31 99 "));
    // Modify writes only the current line; row 0, the line first clicked, keeps its text.
    QCOMPARE(row(0)->text(2), Hex(2, 0));
  }

  void modifyStoresTidyTextIntervalAndRemark() {
    clickRow(2);
    QCOMPARE(label(1029), QString("3"));
    clickCheckBox(2);   // a click on the row too: it loads the (empty) remark
    QCOMPARE(row(2)->checkState(0), Qt::Checked);
    edit(1023)->setText("55 aa 01;55 AA 02");
    edit(1032)->setText("300");
    edit(1015)->setText("pump");
    click(1028);
    // Stored text is upper-cased, with a space after every byte. The Bytes column sums both
    // commands, 3 + 3 = 6.
    QCOMPARE(row(2)->text(2), QString("55 AA 01 ;55 AA 02 "));
    QCOMPARE(row(2)->text(4), QString("6"));
    QCOMPARE(row(2)->text(3), QString("300"));
    QCOMPARE(row(2)->text(5), QString("pump"));
    // After Modify, focus goes back to the list, so the arrow keys work at once.
    QVERIFY(list()->hasFocus());
    const CmdLineRecord rec = ui_->table().Get(2);
    QCOMPARE(rec.cmdCount, uint8_t{2});
    QCOMPARE(rec.enabled, uint8_t{1});
    QCOMPARE(rec.intervalMs, uint16_t{300});
    // The command area gives each command a length byte before its bytes: [0]=3, [1..3]=55 AA 01,
    // [4]=3, [5..7]=55 AA 02. This is why 31 bytes of text fill the 32-byte area.
    QCOMPARE(rec.cmdArea[4], uint8_t{3});
    QCOMPARE(rec.cmdArea[7], uint8_t{0x02});
    QVERIFY(dialogs_.texts().isEmpty());
  }

  void modifyWithTooLongTextKeepsCommandsButStoresInterval() {
    clickRow(0);
    edit(1023)->setText("01 02");
    edit(1015)->setText("first");
    click(1028);
    const CmdLineRecord before = ui_->table().Get(0);
    QCOMPARE(before.cmdCount, uint8_t{1});

    // 40 bytes under the limit 32 (typed into the edit as a paste).
    edit(1023)->setText(Hex(40));
    // setText of 40 bytes already shows the too-long message, so it is cleared before Modify to
    // count only Modify's message.
    dialogs_.clear();
    edit(1032)->setText("500");
    edit(1015)->setText("second");
    click(1028);
    QCOMPARE(dialogs_.texts(), QStringList{kOldTooLong});
    QCOMPARE(row(0)->text(2), QString("01 02 "));
    QCOMPARE(row(0)->text(4), QString("2"));
    QCOMPARE(row(0)->text(5), QString("first"));
    QCOMPARE(row(0)->text(3), QString("500"));
    const CmdLineRecord after = ui_->table().Get(0);
    QCOMPARE(after.cmdCount, before.cmdCount);
    QVERIFY(std::equal(std::begin(after.cmdArea), std::end(after.cmdArea), std::begin(before.cmdArea)));
    // Only the interval is written: the commands, the byte count and the remark keep the values
    // from the first Modify.
    QCOMPARE(after.intervalMs, uint16_t{500});

    // An empty edit: "Command empty!!" with the program's title, nothing stored.
    dialogs_.clear();
    edit(1023)->setText("");
    click(1028);
    QCOMPARE(dialogs_.texts(), QStringList{"Command empty!!"});
    QCOMPARE(dialogs_.messages().back().caption, ProgramTitle());
    QCOMPARE(ui_->table().Get(0).intervalMs, uint16_t{500});
  }

  void clearEmptiesRowAndKeepsEditors() {
    clickCheckBox(4);
    edit(1023)->setText("11 22");
    edit(1015)->setText("lamp");
    click(1028);
    QCOMPARE(row(4)->text(2), QString("11 22 "));
    // Clear zeroes the current line's row and record but leaves the editors and the line label
    // alone.
    click(1104);
    for (int c : {2, 3, 4, 5}) QVERIFY(row(4)->text(c).isEmpty());
    QCOMPARE(row(4)->checkState(0), Qt::Unchecked);
    const CmdLineRecord rec = ui_->table().Get(4);
    QCOMPARE(rec.cmdCount, uint8_t{0});
    QCOMPARE(rec.enabled, uint8_t{0});
    QCOMPARE(rec.intervalMs, uint16_t{0});
    QCOMPARE(rec.cmdArea[0], uint8_t{0});
    QCOMPARE(edit(1023)->text(), QString("11 22"));
    QCOMPARE(edit(1015)->text(), QString("lamp"));
    QCOMPARE(label(1029), QString("5"));
    // Modify right after Clear writes the line back.
    click(1028);
    QCOMPARE(row(4)->text(2), QString("11 22 "));
  }

  void clickLoadsRowIntoEditor() {
    // setRow with checked set also sets the record's enabled flag, as the assertion on row 6 below
    // shows.
    setRow(6, "AB CD", "", true, "fan");
    setRow(7, "", "77", false, "empty line");
    edit(1023)->setText("01");
    edit(1032)->setText("20");

    // A row without commands: only the line number and the remark change.
    clickRow(7);
    QCOMPARE(label(1029), QString("8"));
    QCOMPARE(edit(1015)->text(), QString("empty line"));
    QCOMPARE(edit(1023)->text(), QString("01"));
    QCOMPARE(edit(1032)->text(), QString("20"));

    // A row with commands and an empty time: the time edit stays.
    clickRow(6);
    QCOMPARE(ui_->m_curLine, 6);
    QCOMPARE(edit(1023)->text(), QString("AB CD"));
    QCOMPARE(edit(1032)->text(), QString("20"));
    QCOMPARE(ui_->table().Get(6).enabled, uint8_t{1});

    // Ticking the box of a line with commands updates its record at once.
    clickCheckBox(6);
    QCOMPARE(row(6)->checkState(0), Qt::Unchecked);
    QCOMPARE(ui_->table().Get(6).enabled, uint8_t{0});
    QVERIFY(dialogs_.texts().isEmpty());
  }

  void switchComboSelectsLine() {
    setRow(4, "55 AA", "250", false);
    setRow(5, "66", "", false);
    chooseCombo(1036, 5);
    QCOMPARE(ui_->m_curLine, 4);
    QCOMPARE(label(1029), QString("5"));
    QVERIFY(row(4)->isSelected());
    QCOMPARE(list()->currentItem(), row(4));
    QCOMPARE(edit(1023)->text(), QString("55 AA"));
    QCOMPARE(edit(1032)->text(), QString("250"));
    QVERIFY(dialogs_.texts().isEmpty());

    // "NO Cmd" changes nothing.
    chooseCombo(1039, 0);
    QCOMPARE(ui_->m_curLine, 4);

    // A filled command with an empty time: the interval rule resets it to 10.
    chooseCombo(1031, 6);
    QCOMPARE(ui_->m_curLine, 5);
    QCOMPARE(edit(1023)->text(), QString("66"));
    QCOMPARE(edit(1032)->text(), QString("10"));
    QCOMPARE(dialogs_.texts(), QStringList{kIntervalText});
    QVERIFY(!row(4)->isSelected());
  }

  void saveAndImportRoundTrip() {
    setRow(0, "55 AA 01 ;55 AA 02 ", "10", true, QString::fromUtf8("水泵"));
    const QString folder = dir_.path() + "/CmdList/";
    // The answer has no extension, so the save adds ".ini" and writes list.ini.
    dialogs_.fileAnswers.push_back(dir_.path() + "/list");
    click(1052);
    QCOMPARE(dialogs_.lastDialogTitle, QString("Save CmdList"));
    QCOMPARE(dialogs_.lastDialogDir, folder);
    QCOMPARE(dialogs_.lastDialogFilter, QString("CmdList(*.ini)"));
    // The dialog only starts in the CmdList folder; saving does not create it.
    QVERIFY(!QDir(folder).exists());   // the folder is not created
    QVERIFY(QFile::exists(dir_.path() + "/list.ini"));
    QVERIFY(dialogs_.texts().isEmpty());

    // Change the list, then import the file back.
    setRow(0, "", "", false);
    setRow(9, "99", "9", true, "gone");
    // With no unsaved answer queued, the question is answered with Cancel. No file dialog opens
    // then, so this queued path is still there for the second click.
    dialogs_.fileAnswers.push_back(dir_.path() + "/list.ini");
    // The edited lines are named before they are replaced; Cancel keeps them.
    click(1003);
    QCOMPARE(dialogs_.questions.size(), size_t{1});
    // Rows 0 and 9 were written after the save, and the question names them counting from 1.
    QVERIFY2(dialogs_.questions.back().text.startsWith("Command line(s) 1, 10 were edited"),
             qPrintable(dialogs_.questions.back().text));
    QCOMPARE(row(9)->text(5), QString("gone"));
    dialogs_.unsavedAnswers = {UserDialogs::Unsaved::Discard};   // Replace
    click(1003);
    QCOMPARE(dialogs_.lastDialogTitle, QString("Open CmdList"));
    QCOMPARE(dialogs_.lastDialogDir, folder);
    // Import drops the trailing space that the stored text had. Row 9 is emptied too: every row is
    // replaced, not only the rows in the file.
    QCOMPARE(row(0)->text(2), QString("55 AA 01 ;55 AA 02"));
    QCOMPARE(row(0)->text(4), QString("6"));
    QCOMPARE(row(0)->text(3), QString("10"));
    QCOMPARE(row(0)->text(5), QString::fromUtf8("水泵"));
    QCOMPARE(row(0)->checkState(0), Qt::Checked);
    for (int c : {2, 3, 4, 5}) QVERIFY(row(9)->text(c).isEmpty());
    QCOMPARE(row(9)->checkState(0), Qt::Unchecked);
    QCOMPARE(ui_->table().Get(0).cmdCount, uint8_t{2});
    QCOMPARE(ui_->table().Get(0).intervalMs, uint16_t{10});
    QVERIFY(dialogs_.texts().isEmpty());
  }

  void importKeepsBadTextsInTheList() {
    QFile f(dir_.path() + "/bad.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[CMD_LIST]\r\nCmdLine1=%1\r\nCmdLine2=55,AA\r\nCmdLine3=55aa\r\nCheck3=1\r\n"
                           "CmdTime3=70000\r\n")
                .arg(Hex(40))
                .toLatin1());
    f.close();
    CmdLineRecord old;
    old.cmdCount = 1;
    old.cmdArea[0] = 1;
    old.cmdArea[1] = 0x42;
    // Row 0's record is given one 1-byte command, 0x42, directly, to show that the import replaces
    // it even though the new text is refused.
    ui_->table().Set(0, old);
    dialogs_.fileAnswers.push_back(f.fileName());
    click(1003);
    // One message for each bad line, in line order.
    QCOMPARE(dialogs_.texts(), (QStringList{kOldTooLong, "Illegal characters!"}));
    QCOMPARE(row(0)->text(2), Hex(40));
    QVERIFY(row(0)->text(4).isEmpty());
    QCOMPARE(ui_->table().Get(0).cmdCount, uint8_t{0});   // its earlier commands are gone
    QCOMPARE(row(1)->text(2), QString("55,AA"));
    QCOMPARE(row(2)->text(4), QString("2"));
    QCOMPARE(row(2)->text(3), QString("70000"));
    // The time column shows 70000 as written, but the 16-bit record keeps 70000 - 65536 = 4464.
    QCOMPARE(ui_->table().Get(2).intervalMs, uint16_t{4464});
    QCOMPARE(ui_->table().Get(2).enabled, uint8_t{1});
  }

  // A file that is not a command list is refused and the list stays as it was.
  void importRefusesFilesThatAreNoList_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QByteArray garbage;
    // A fixed 4000-byte pattern with no ini structure.
    for (int i = 0; i < 4000; ++i) garbage.append(static_cast<char>((i * 73 + 11) & 0xFF));
    const QString notAList = "This is not a command list file";
    QTest::newRow("binary") << garbage << notAList;
    QTest::newRow("other ini") << QByteArray("[SETUP]\r\nSkin=GRAY\r\n") << notAList;
    // UTF-16 without a byte order mark: no key reads as one.
    QTest::newRow("utf-16 without mark")
        << QByteArray(reinterpret_cast<const char*>(u"[CMD_LIST]\r\nCmdLine1=55 AA\r\n"), 2 * 27) << notAList;
    // Content is unused here; the test picks the missing path from the reason text.
    QTest::newRow("missing") << QByteArray() << "missing.ini does not exist.";
#if defined(Q_OS_UNIX)
    // Refused before it is read (a device file would be read without end).
    QTest::newRow("device file") << QByteArray() << "/dev/zero is not a regular file";
#endif
  }
  void importRefusesFilesThatAreNoList() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    setRow(0, "55 AA 01", "10", true, "pump");
    const CmdLineRecord before = ui_->table().Get(0);
    QString path = dir_.path() + "/other.ini";
    // The reason text chooses the path; only the other cases write their content to a real file.
    if (reason.contains("does not exist")) {
      path = dir_.path() + "/missing.ini";
    } else if (reason.contains("not a regular file")) {
      path = "/dev/zero";
    } else {
      // The QFile closes at the end of this block, so the bytes are on disk before the import
      // reads them.
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(content);
    }
    dialogs_.fileAnswers.push_back(path);
    // Answering Discard lets the import go past the unsaved-changes question, so the refusal comes
    // from reading the file.
    dialogs_.unsavedAnswers = {UserDialogs::Unsaved::Discard};   // replace the edited line
    click(1003);
    QCOMPARE(dialogs_.texts().size(), 1);
    QVERIFY2(dialogs_.lastText().startsWith("Import command list failed!"), qPrintable(dialogs_.lastText()));
    QVERIFY2(dialogs_.lastText().contains(reason), qPrintable(dialogs_.lastText()));
    QCOMPARE(row(0)->text(2), QString("55 AA 01"));
    QCOMPARE(row(0)->text(5), QString("pump"));
    // The refused file leaves the record's commands as setRow stored them.
    QCOMPARE(ui_->table().Get(0).cmdCount, before.cmdCount);
  }

  void saveNamesAndFailures() {
    setRow(0, "01", "5", false);
    // The ".ini" check is case-sensitive: "list.INI" is not taken as having the extension, so the
    // file becomes list.INI.ini.
    dialogs_.fileAnswers.push_back(dir_.path() + "/list.INI");
    click(1052);
    QVERIFY(QFile::exists(dir_.path() + "/list.INI.ini"));

    // Cancelled dialogs change nothing.
    click(1052);
    click(1003);
    QCOMPARE(row(0)->text(2), QString("01"));

    // A save that cannot be written is reported.
    dialogs_.fileAnswers.push_back(dir_.path() + "/no-such-folder/list.ini");
    click(1052);
    QCOMPARE(dialogs_.texts().size(), 1);
    QVERIFY(dialogs_.lastText().startsWith("Save command list failed!"));
    QCOMPARE(dialogs_.messages().back().caption, StandardCaption());
  }
};

// Creates the application object and runs every private slot as a test. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(CmdListEditorTest)
#include "test_cmdlist_editor.moc"
