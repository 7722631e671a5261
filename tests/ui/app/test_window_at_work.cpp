// The main window used as a technician uses it, with real key and wheel
// events against the emulated converter: what is typed is what is sent, the
// wheel scrolls the window, the status line repeats every result, and closing
// asks before unsaved edits are lost.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include "app/dalvo_dlg.h"
#include "app/status_line.h"
#include "cmdlist/ui/cmdlist_ui.h"
#include "device/ui/controls.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;

class WindowAtWorkTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  test::RecordingDialogs dialogs_;
  std::shared_ptr<vdev::VirtualDevice> device_;
  std::unique_ptr<CDalvoDlg> dlg_;

  QWidget* w() const { return dlg_.get(); }
  QLineEdit* edit(int id) const { return Ctl<QLineEdit>(w(), id); }
  void click(int id) { Ctl<QPushButton>(w(), id)->click(); }
  vdev::StoredState stored() const { return device_->state(); }

  // Select all, Backspace, then the digits, as a person types them.
  static void TypeOver(QLineEdit* e, const QString& digits) {
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, digits);
  }

 private slots:
  void init() {
    device_ = std::make_shared<vdev::VirtualDevice>();
    dlg_ = test::StartWindow(vdev::MakeInProcessTransport(device_), &dialogs_, dir_.path(), 0.05);
    if (!dlg_->link().deviceOpen()) dlg_->link().FindDevice();
    QVERIFY(dlg_->link().deviceOpen());
    dlg_->show();
    QVERIFY(QTest::qWaitForWindowActive(dlg_.get()));
    dialogs_.clear();
  }
  void cleanup() {
    dlg_.reset();
    device_.reset();
    dialogs_.clear();
    dialogs_.unsavedAnswers.clear();
    dialogs_.fileAnswers.clear();
  }

  // The "1" an emptied address field gets is replaced by the next keys, so the
  // number typed is the number the device gets.
  void typedAddressIsWhatIsSent_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("byte");    // offset in the serial record
    QTest::addColumn<int>("value");   // what the record carries there
    QTest::newRow("DMX address 100") << 1102 << "100" << 2 << 99;
    QTest::newRow("DMX address 512") << 1102 << "512" << 2 << 511;
    QTest::newRow("RS485 address 25") << 1021 << "25" << 12 << 25;
    QTest::newRow("RS485 address 7") << 1021 << "7" << 12 << 7;
  }
  void typedAddressIsWhatIsSent() {
    QFETCH(int, id);
    QFETCH(QString, typed);
    QFETCH(int, byte);
    QFETCH(int, value);
    TypeOver(edit(id), typed);
    QCOMPARE(edit(id)->text(), typed);
    click(1053);
    QCOMPARE(dialogs_.texts(), QStringList{});
    const auto serial = stored().serial;
    const int got = byte == 2 ? serial[2] | (serial[3] << 8) : serial[static_cast<size_t>(byte)];
    QCOMPARE(got, value);
    QVERIFY(dlg_->statusLine()->shownText().endsWith("Successfully set serial port parameters!"));
    QCOMPARE(dlg_->statusLine()->kind(), StatusLine::Kind::Success);
  }

  // The total-channels field of the byte stream follows the same rule.
  void typedTotalChannelsStands() {
    TypeOver(edit(1016), "24");
    QCOMPARE(edit(1016)->text(), QString("24"));
    QCOMPARE(edit(1057)->text(), QString("Ch1-->Ch24"));
  }

  void wheelScrollsTheWindowUnlessTheControlHasTheFocus() {
    dlg_->resize(700, 300);
    QScrollBar* bar = dlg_->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(0);
    auto* baud = Ctl<QComboBox>(w(), 1022);
    edit(1015)->setFocus();
    QVERIFY(!baud->hasFocus());
    const int before = baud->currentIndex();
    auto wheel = [baud] {
      const QPointF at = QPointF(baud->rect().center());
      QWheelEvent e(at, baud->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
      QSpontaneKeyEvent::setSpontaneous(&e);   // as from the mouse: it may go on to the parents
      QApplication::sendEvent(baud, &e);
    };
    for (int i = 0; i < 3; ++i) wheel();
    QCOMPARE(baud->currentIndex(), before);
    QVERIFY(bar->value() > 0);
    QVERIFY(!baud->hasFocus());

    // With the focus, the wheel is the combo box's.
    baud->setFocus();
    wheel();
    QCOMPARE(baud->currentIndex(), before + 1);
  }

  void statusLineTellsTheKindOfEachText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    const int ok = int(StatusLine::Kind::Success), bad = int(StatusLine::Kind::Failure),
              info = int(StatusLine::Kind::Info);
    QTest::newRow("burnt") << "Send all command lines! Burning command list to device successfully!" << ok;
    QTest::newRow("read") << "Read command list completed!" << ok;
    QTest::newRow("timeout") << "USB communication timeout error! Burning list failed!" << bad;
    QTest::newRow("Err=") << "Failed to read serial port parameters!Err=5" << bad;
    QTest::newRow("refused") << "The device refused the command list (status 7): burning list failed!" << bad;
    QTest::newRow("started") << "Start burning command list!!!" << info;
    QTest::newRow("interrupted") << "Interrupted: the job was cancelled." << info;
    QTest::newRow("zh ok") << QString::fromUtf8("串口参数设置成功！") << ok;
    QTest::newRow("zh failed") << QString::fromUtf8("串口参数读取失败，错误码 5。") << bad;
  }
  void statusLineTellsTheKindOfEachText() {
    QFETCH(QString, text);
    QFETCH(int, kind);
    QCOMPARE(int(StatusLine::KindOf(text)), kind);
  }

  // Every status text, also one set through the field alone, is repeated with
  // its time; a failure after a success turns the line red.
  void statusLineRepeatsTheLatestText() {
    click(1059);
    QVERIFY(dlg_->statusLine()->shownText().endsWith("Successfully read serial port parameters!"));
    QVERIFY(dlg_->statusLine()->shownText().contains(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d  ")));
    device_->DropNext(1);
    click(1059);
    QVERIFY(dlg_->statusLine()->shownText().endsWith("Failed to read serial port parameters!Err=5"));
    QCOMPARE(dlg_->statusLine()->kind(), StatusLine::Kind::Failure);
    QVERIFY(dlg_->statusLine()->isVisible());
  }

  void closingWithUnsavedEditsAsks() {
    auto* ui = dlg_->findChild<CmdListUi*>();
    ui->WriteRow(2, CmdListRow{"55 AA 01", "10", "3", "lamp", true});
    TypeOver(edit(1021), "9");
    // Cancel: the window stays, and the question says what is unsaved.
    QVERIFY(!dlg_->close());
    QVERIFY(dlg_->isVisible());
    QCOMPARE(dialogs_.questions.size(), size_t{1});
    const QString asked = dialogs_.questions.back().text;
    QVERIFY2(asked.contains("The command list (lines 3)"), qPrintable(asked));
    QVERIFY2(asked.contains("The serial hardware settings"), qPrintable(asked));

    // Save: the list goes to the chosen file, the settings to the device; then it closes.
    const QString file = dir_.filePath("kept.ini");
    dialogs_.unsavedAnswers = {UserDialogs::Unsaved::Save};
    dialogs_.fileAnswers = {file};
    QVERIFY(dlg_->close());
    QVERIFY(QFile::exists(file));
    QCOMPARE(int(stored().serial[12]), 9);
  }

  void savingThatFailsKeepsTheWindowOpen() {
    TypeOver(edit(1021), "9");
    device_->RefuseNext(3);
    dialogs_.unsavedAnswers = {UserDialogs::Unsaved::Save};
    QVERIFY(!dlg_->close());
    QVERIFY(dlg_->isVisible());
    dialogs_.unsavedAnswers = {UserDialogs::Unsaved::Discard};
    QVERIFY(dlg_->close());
  }

  // Nothing edited (or an edit undone by hand): closing does not ask.
  void closingWithoutEditsDoesNotAsk() {
    TypeOver(edit(1021), "9");
    TypeOver(edit(1021), "1");
    QVERIFY(dlg_->close());
    QCOMPARE(dialogs_.questions.size(), size_t{0});
  }
};

QTEST_MAIN(WindowAtWorkTest)
#include "test_window_at_work.moc"
