// Burning the command list into the emulated device and reading it back, through
// the real main window, its worker and the in-process device.
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/dalvo_dlg.h"
#include "app/status_line.h"
#include "cmdlist/cmd_list_file.h"
#include "cmdlist/ui/cmdlist_ui.h"
#include "device/frame.h"
#include "device/ui/controls.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;

namespace {

constexpr int kJobTimeoutMs = 30000;
const QString kBurnOk = "Send all command lines! Burning command list to device successfully!";
const QString kBurnFailed = "USB communication timeout error! Burning list failed!";
const QString kReadOk = "Read command list completed!";
const QString kStartBurning = "Start burning command list!!!";

using Bytes = std::vector<uint8_t>;

Bytes FrameBytes(const Report& r, int from, int to) { return Bytes(r.begin() + 1 + from, r.begin() + 1 + to + 1); }

// n bytes first, first+1, ... as text.
QString Hex(int n, int first) {
  QString t;
  for (int i = 0; i < n; ++i) t += QStringLiteral("%1 ").arg((first + i) & 0xFF, 2, 16, QLatin1Char('0'));
  return t;
}

}  // namespace

class CmdListTransferTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  test::RecordingDialogs dialogs_;
  std::shared_ptr<vdev::VirtualDevice> device_;
  std::unique_ptr<CDalvoDlg> dlg_;
  CmdListUi* ui_ = nullptr;

  QWidget* w() const { return dlg_.get(); }
  QTreeWidgetItem* row(int r) const { return Ctl<QTreeWidget>(w(), 1026)->topLevelItem(r); }
  QString status() const { return Ctl<QPlainTextEdit>(w(), 1000)->toPlainText(); }
  uint8_t runState() const { return dlg_->worker().runState(); }
  void click(int id) { Ctl<QPushButton>(w(), id)->click(); }
  void setRow(int r, const QString& cmd, const QString& time, bool checked, const QString& remark = {}) {
    ui_->WriteRow(r, CmdListRow{cmd, time, QString(), remark, checked});
  }
  std::vector<Report> sent(uint8_t code) const { return device_->receivedWithCode(code); }

  void makeWindow(uint16_t version) {
    vdev::Identity id;
    id.version = version;
    device_ = std::make_shared<vdev::VirtualDevice>(id);
    dlg_ = test::StartWindow(vdev::MakeInProcessTransport(device_), &dialogs_, dir_.path(), 0.05);
    if (!dlg_->link().deviceOpen()) dlg_->link().FindDevice();
    QVERIFY(dlg_->link().deviceOpen());
    ui_ = dlg_->findChild<CmdListUi*>();
    QVERIFY(ui_);
    // Let the start-up's own exchanges settle before the device's log is read.
    QTRY_COMPARE(runState(), uint8_t{0});
    device_->clearReceived();
    dialogs_.clear();
  }

 private slots:
  void cleanup() {
    dlg_.reset();
    device_.reset();
    dialogs_.clear();
  }

  void burnSendsOnlyFilledLines_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("limit");
    QTest::newRow("firmware 1.4") << 0x0104 << 32;
    QTest::newRow("firmware 1.5") << 0x0105 << 52;
  }
  void burnSendsOnlyFilledLines() {
    QFETCH(int, version);
    QFETCH(int, limit);
    makeWindow(static_cast<uint16_t>(version));
    QCOMPARE(int(dlg_->link().cmdAreaLimit()), limit);
    setRow(2, "55 AA 01", "300", true);
    setRow(16, "01;02 03", "", false);
    click(1054);
    QCOMPARE(dialogs_.texts(), QStringList{"There are 2 command lines"});
    QTRY_COMPARE_WITH_TIMEOUT(status(), kBurnOk, kJobTimeoutMs);
    QTRY_COMPARE(runState(), uint8_t{0});
    QCOMPARE(int(ui_->jobs().burnStep.load()), 0);

    // Exactly the begin frame and two line frames, in that order.
    const auto all = device_->received();
    QCOMPARE(all.size(), size_t{3});
    QCOMPARE(FrameBytes(all[0], 0, 1), (Bytes{0x11, 0x00}));
    QCOMPARE(all[0][63], uint8_t(Crc16Modbus(all[0].data() + 1, 2) >> 8));

    Bytes line3{0x12, uint8_t(limit + 5), 0x03, 0x01, 0x01, 0x2C, 0x01, 0x03, 0x55, 0xAA, 0x01};
    line3.resize(size_t(limit + 7), 0x00);
    Bytes line17{0x12, uint8_t(limit + 5), 0x11, 0x02, 0x00, 0x00, 0x00, 0x01, 0x01, 0x02, 0x02, 0x03};
    line17.resize(size_t(limit + 7), 0x00);
    for (const auto& [report, expected] : {std::pair{all[1], line3}, std::pair{all[2], line17}}) {
      QCOMPARE(FrameBytes(report, 0, limit + 6), expected);
      const uint16_t crc = Crc16Modbus(report.data() + 1, size_t(limit + 7));
      QCOMPARE(report[63], uint8_t(crc >> 8));
      QCOMPARE(report[64], uint8_t(crc & 0xFF));
    }
    const auto stored = device_->state().lines;
    QCOMPARE(stored[2][0], uint8_t{1});
    QCOMPARE(stored[16][0], uint8_t{2});
    QCOMPARE(stored[0][0], uint8_t{0});
  }

  // A list file's line whose text is no valid command (illegal characters, too
  // long) is burnt as an empty line, not with the commands the line held
  // before: the device gets what the list shows, and the count tells how many
  // lines were left out.
  void burnLeavesOutLinesWhoseTextIsNotValid() {
    makeWindow(0x0104);
    setRow(3, "01", "", true);
    setRow(8, "01 99", "10", true);
    setRow(12, "02", "", true);
    click(1054);
    QTRY_COMPARE_WITH_TIMEOUT(status(), kBurnOk, kJobTimeoutMs);
    QTRY_COMPARE(runState(), uint8_t{0});

    QFile file(dir_.path() + "/list.ini");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[CMD_LIST]\r\nCmdLine4=01\r\nCheck4=1\r\nCmdLine9=55,AA\r\nCheck9=1\r\nCmdTime9=10\r\n"
               "CmdLine13=" + Hex(40, 1).toLatin1() + "\r\nCheck13=1\r\n");
    file.close();
    dialogs_.clear();
    dialogs_.fileAnswers.push_back(file.fileName());
    click(1003);
    QCOMPARE(row(8)->text(2), QStringLiteral("55,AA"));   // kept for the user to correct
    QCOMPARE(dialogs_.texts().size(), 2);                  // each bad line's message

    dialogs_.clear();
    device_->clearReceived();
    dlg_->context().SetStatus(QString());
    click(1054);
    QCOMPARE(dialogs_.lastText(),
             QStringLiteral("There are 1 command lines\r\n2 lines left out: their command text is not valid"));
    QTRY_COMPARE_WITH_TIMEOUT(status(), kBurnOk, kJobTimeoutMs);
    const auto lines = sent(CMD_LIST_WRITE);
    QCOMPARE(lines.size(), size_t{1});
    QCOMPARE(int(lines[0][3]), 4);
    QCOMPARE(device_->state().lines[8][0], uint8_t{0});
    QCOMPARE(device_->state().lines[12][0], uint8_t{0});
  }

  void refusedBeginIsSentAgain() {
    makeWindow(0x0104);
    setRow(0, "01", "10", true);
    device_->RefuseNext(5);
    click(1054);
    QTRY_COMPARE_WITH_TIMEOUT(status(), kBurnOk, kJobTimeoutMs);
    QCOMPARE(sent(CMD_LIST_BEGIN).size(), size_t{2});
    QCOMPARE(sent(CMD_LIST_WRITE).size(), size_t{1});
    // The refused begin command changed nothing: the same frame went twice.
    QCOMPARE(sent(CMD_LIST_BEGIN)[0], sent(CMD_LIST_BEGIN)[1]);
  }

  // A device that keeps refusing the begin command ends the burn after five
  // refusals, with its status; nothing else of the window is held up.
  void refusedBurnEndsWithTheRefusal() {
    makeWindow(0x0104);
    setRow(0, "01", "10", true);
    device_->RefuseNext(7, 1000);
    click(1054);
    QTRY_COMPARE_WITH_TIMEOUT(status(), QString("The device refused the command list (status 7): burning list failed!"),
                              kJobTimeoutMs);
    QTRY_COMPARE(runState(), uint8_t{0});
    QCOMPARE(sent(CMD_LIST_BEGIN).size(), size_t{5});
    QVERIFY(sent(CMD_LIST_WRITE).empty());
    QTRY_VERIFY(!dlg_->statusLine()->jobRunning());
    QCOMPARE(dlg_->statusLine()->kind(), StatusLine::Kind::Failure);
  }

  // Cancel beside the progress ends a running burn and says which lines the
  // device took.
  void cancelEndsTheBurnAndNamesTheLinesWritten() {
    makeWindow(0x0104);
    for (int r = 0; r < 32; ++r) setRow(r, Hex(2, r), "10", true);
    dlg_->pacing().setScale(1.0);
    // From the fourth line on the device stores lines but its answers are
    // lost (the fourth's answer, not yet read, too): the burn keeps trying
    // line 4 (for about 20 s at the real pace) until it is cancelled.
    std::atomic<int> stores{0};
    device_->SetStoreListener([this, &stores] {
      if (++stores == 4) device_->DropNext(1000000);
    });
    click(1054);
    StatusLine* line = dlg_->statusLine();
    QVERIFY(line->jobRunning());
    QTRY_VERIFY_WITH_TIMEOUT(sent(CMD_LIST_WRITE).size() >= 5, kJobTimeoutMs);
    dlg_->findChild<QPushButton*>("jobCancel")->click();
    QTRY_COMPARE_WITH_TIMEOUT(status(), QString("Burning cancelled: 3 command line(s) written (1, 2, 3); the others were not."),
                              kJobTimeoutMs);
    QTRY_COMPARE(runState(), uint8_t{0});
    QTRY_VERIFY(!line->jobRunning());
    device_->SetStoreListener({});
  }

  // Lines with commands whose box is not ticked never fire: the status line says which.
  void burnNamesLinesThatAreNotEnabled() {
    makeWindow(0x0104);
    setRow(2, "01", "10", false);
    setRow(4, "02", "10", true);
    setRow(16, "03", "10", false);
    click(1054);
    QCOMPARE(dialogs_.texts(), QStringList{"There are 3 command lines"});
    QCOMPARE(dlg_->statusLine()->note(), QString("2 line(s) hold commands but are not enabled and never fire: 3, 17"));
    QTRY_COMPARE_WITH_TIMEOUT(status(), kBurnOk, kJobTimeoutMs);
    QTRY_COMPARE(runState(), uint8_t{0});
    // Burnt, the list holds nothing unsaved: reading it back does not ask.
    click(1056);
    QCOMPARE(dialogs_.questions.size(), size_t{0});
    QTRY_COMPARE_WITH_TIMEOUT(status(), kReadOk, kJobTimeoutMs);
  }

  // A read-back over edited rows names them and waits for Replace.
  void readBackAsksBeforeReplacingEditedRows() {
    makeWindow(0x0104);
    setRow(5, "AB", "10", true, "mine");
    click(1056);
    QCOMPARE(dialogs_.questions.size(), size_t{1});
    QVERIFY2(dialogs_.questions[0].text.startsWith("Command line(s) 6 were edited"),
             qPrintable(dialogs_.questions[0].text));
    QCOMPARE(runState(), uint8_t{0});
    QVERIFY(sent(CMD_LIST_READ).empty());
    QCOMPARE(row(5)->text(5), QString("mine"));
  }

  void fullBurnAndReadBackGiveTheSameLines() {
    makeWindow(0x0105);   // limit 52: a read-back answer carries the whole area
    for (int r = 0; r < 31; ++r) {
      const int n = 1 + (r * 7) % 51;   // 1 .. 51 bytes, the longest included
      QString text = Hex(n, r * 3);
      if (r % 4 == 1 && n >= 3) text = Hex(n / 2, r) + ";" + Hex(n - n / 2 - 1, r + 100);
      setRow(r, text, QString::number(r * 100 + 1), r % 3 == 0, QStringLiteral("note %1").arg(r));
    }
    setRow(31, "", "", false, "");
    click(1054);
    QCOMPARE(dialogs_.texts(), QStringList{"There are 31 command lines"});
    QTRY_COMPARE_WITH_TIMEOUT(status(), kBurnOk, kJobTimeoutMs);
    QTRY_COMPARE(runState(), uint8_t{0});
    QCOMPARE(sent(CMD_LIST_WRITE).size(), size_t{31});

    // What the list showed, in the tidy form the read-back gives.
    const CmdLineRecords burnt = ui_->table().Snapshot();
    CmdListRows expected = ui_->ReadRows();
    for (int r = 0; r < 31; ++r) {
      auto& e = expected[size_t(r)];
      e.command = FormatCommandArea(burnt[size_t(r)].cmdCount, burnt[size_t(r)].area());
      QVERIFY(!e.command.isEmpty());
    }
    QCOMPARE(expected[1].command.count(u';'), 1);

    // Spoil the list and the records, then read the device back.
    for (int r = 0; r < 32; ++r) setRow(r, "EE", "5", r % 2 == 0, QStringLiteral("note %1").arg(r));
    ui_->table().Assign(CmdLineRecords{});
    dialogs_.unsavedAnswers = {UserDialogs::Unsaved::Discard};   // replace the edited rows
    click(1056);
    QTRY_COMPARE_WITH_TIMEOUT(status(), kReadOk, kJobTimeoutMs);
    QTRY_COMPARE(runState(), uint8_t{0});
    QTRY_COMPARE(row(0)->text(2), expected[0].command);
    QCOMPARE(sent(CMD_LIST_READ).size(), size_t{32});
    const CmdListRows back = ui_->ReadRows();
    for (int r = 0; r < 31; ++r) {
      const CmdListRow& b = back[size_t(r)];
      QCOMPARE(b.command, expected[size_t(r)].command);
      QCOMPARE(b.time, expected[size_t(r)].time);
      QCOMPARE(b.checked, expected[size_t(r)].checked);
      QCOMPARE(b.remark, QStringLiteral("note %1").arg(r));   // rows with commands keep their remarks
      QVERIFY(b.bytes.toInt() >= 1);
    }
    // The device's empty line 32 empties its row, remark included.
    QCOMPARE(back[31], CmdListRow{});
    const CmdLineRecords read = ui_->table().Snapshot();
    for (int r = 0; r < 32; ++r) {
      QCOMPARE(read[size_t(r)].cmdCount, burnt[size_t(r)].cmdCount);
      QCOMPARE(read[size_t(r)].intervalMs, burnt[size_t(r)].intervalMs);
      QVERIFY(std::equal(read[size_t(r)].cmdArea, read[size_t(r)].cmdArea + 52, burnt[size_t(r)].cmdArea));
    }
    QVERIFY(dialogs_.texts().size() == 1);   // no message from the read-back
  }

  void deviceThatStopsAnsweringFailsTheBurn() {
    makeWindow(0x0104);
    for (int r = 0; r < 32; ++r) setRow(r, Hex(4, r), "10", true);
    // The device stops answering a few answers into the burn (set before it
    // starts: a quick burn would otherwise end before the test could stop it).
    device_->DropAfter(6, 1000000);
    click(1054);
    QTRY_COMPARE_WITH_TIMEOUT(status(), kStartBurning, kJobTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(status(), kBurnFailed, kJobTimeoutMs);
    QTRY_COMPARE(runState(), uint8_t{0});
    QCOMPARE(int(ui_->jobs().burnStep.load()), 0);

    // Every acknowledged line went once; the unanswered line was tried 102 times.
    const auto writes = sent(CMD_LIST_WRITE);
    QVERIFY(writes.size() >= 102);
    const uint8_t failing = writes.back()[3];
    const size_t acked = writes.size() - 102;
    QCOMPARE(size_t(failing), acked + 1);
    for (size_t i = 0; i < writes.size(); ++i)
      QCOMPARE(writes[i][3], uint8_t(i < acked ? i + 1 : failing));
  }

  // A device of the 52-byte area that sends only the first 32 bytes of each
  // line: a line whose commands run past them is not shown cut, as if whole;
  // its row stays as it was and a message names it.
  void readBackLeavesIncompleteLinesAsTheyWere() {
    makeWindow(0x0105);
    device_->SetShortListRead(true);
    auto state = device_->state();
    state.lines[0] = {1, 1, 0, 0, 2, 0x12, 0x34};   // whole
    state.lines[1][0] = 1;                          // one command of 40 bytes
    state.lines[1][4] = 40;
    for (int i = 0; i < 40; ++i) state.lines[1][5 + i] = 0x5A;
    device_->SetState(state);
    setRow(1, "AA BB", "7", true, "mine");
    dialogs_.unsavedAnswers = {UserDialogs::Unsaved::Discard};   // replace the edited rows
    click(1056);
    QTRY_COMPARE_WITH_TIMEOUT(status(), kReadOk, kJobTimeoutMs);
    QTRY_COMPARE(row(0)->text(2), QString("12 34 "));
    QTRY_VERIFY(dialogs_.texts().contains(IncompleteLineText(2)));
    QCOMPARE(row(1)->text(2), QString("AA BB"));
    QCOMPARE(row(1)->text(5), QString("mine"));
  }

  void readBackGetsItsOwnAnswerAfterALateOne() {
    makeWindow(0x0104);
    auto state = device_->state();
    state.lines[0][0] = 1;
    state.lines[0][4] = 1;
    state.lines[0][5] = 0x42;
    device_->SetState(state);
    // Real timing: the first answer misses its 100 ms read attempt; line 1 is
    // asked for again and that read takes it. The second answer to line 1,
    // waiting when line 2 is asked for, is dropped before that request: from
    // then on each request gets its own answer.
    dlg_->pacing().setScale(1.0);
    device_->LateNext(150);
    click(1056);
    QTRY_COMPARE_WITH_TIMEOUT(status(), kReadOk, kJobTimeoutMs);
    QTRY_COMPARE(runState(), uint8_t{0});
    const auto reads = sent(CMD_LIST_READ);
    QCOMPARE(reads.size(), size_t{33});
    for (size_t i = 0; i < reads.size(); ++i) QCOMPARE(reads[i][3], uint8_t(std::max<size_t>(i, 1)));
    QTRY_COMPARE(row(0)->text(2), QString("42 "));
  }

  void unplugDuringBurnEndsIt() {
    makeWindow(0x0104);
    for (int r = 0; r < 32; ++r) setRow(r, Hex(2, r), "10", false);
    // At the real pace the burn waits a second after its begin command, so the
    // device stops answering before the first line however slow this machine is.
    dlg_->pacing().setScale(1.0);
    click(1054);
    QTRY_COMPARE_WITH_TIMEOUT(status(), kStartBurning, kJobTimeoutMs);
    device_->DropNext(1000000);
    QTRY_VERIFY_WITH_TIMEOUT(!sent(CMD_LIST_WRITE).empty(), kJobTimeoutMs);
    device_->Unplug();
    dlg_->link().OnRemoved(QString::fromLatin1(vdev::kInProcessPath));
    QTRY_COMPARE_WITH_TIMEOUT(runState(), uint8_t{0}, kJobTimeoutMs);
    // The job ends without a result text.
    QTest::qWait(50);
    QCOMPARE(status(), kStartBurning);
  }

  void emptyListAndMissingDevice() {
    makeWindow(0x0104);
    click(1054);
    QCOMPARE(dialogs_.texts(), QStringList{"The command list is empty, no commands!"});
    QCOMPARE(runState(), uint8_t{0});

    device_->Unplug();
    dlg_->link().OnRemoved(QString::fromLatin1(vdev::kInProcessPath));
    dialogs_.clear();
    click(1054);
    QCOMPARE(dialogs_.texts(), QStringList{"The command list is empty, no commands!"});

    // A filled list is rebuilt and counted also without a device.
    setRow(0, "01", "", false);
    dialogs_.clear();
    click(1054);
    QCOMPARE(dialogs_.texts(), (QStringList{"There are 1 command lines", "USB device not found!"}));
    QCOMPARE(ui_->table().Get(0).cmdCount, uint8_t{1});
    dialogs_.clear();
    click(1056);
    QCOMPARE(dialogs_.texts(), QStringList{"USB device not found!"});
    QCOMPARE(runState(), uint8_t{0});
  }

  // A list file that names lines read back incomplete: the import asks before
  // it takes them (their keys are empty); "No" keeps what the list holds there.
  void importAsksBeforeTakingIncompleteLines() {
    makeWindow(0x0105);
    CmdListRows rows{};
    rows[0] = {"AA BB", "5", QString(), "whole", true};
    const QString path = dir_.filePath("partly.ini");
    QString error;
    QVERIFY2(SaveCmdListFile(path, rows, &error, {2, 7}), qPrintable(error));

    for (bool take : {false, true}) {
      setRow(1, "01 02", "10", true, "keep");
      setRow(0, "", "", false);
      dialogs_.clear();
      dialogs_.questions.clear();
      dialogs_.fileAnswers.push_back(path);
      dialogs_.yesNoAnswers.push_back(take);
      // The edited row is replaced by the import: first that question, then
      // the one about the incomplete lines.
      dialogs_.unsavedAnswers.push_back(UserDialogs::Unsaved::Discard);
      click(1003);   // Import
      QCOMPARE(dialogs_.questions.size(), size_t{2});
      QVERIFY2(dialogs_.questions.back().text.contains("command lines 2, 7 as incomplete"),
               qPrintable(dialogs_.questions.back().text));
      QCOMPARE(row(0)->text(2), QString("AA BB"));
      QCOMPARE(row(1)->text(2), take ? QString() : QString("01 02"));
      QCOMPARE(row(1)->text(5), take ? QString() : QString("keep"));
    }
  }

  void editingIsRefusedWhileTheBurnRuns() {
    makeWindow(0x0104);
    setRow(0, "01 02", "10", true, "keep");
    device_->DropNext(1000000);   // the begin command is never accepted: the burn keeps trying
    click(1054);
    QTRY_VERIFY_WITH_TIMEOUT(!sent(CMD_LIST_BEGIN).empty(), kJobTimeoutMs);
    QCOMPARE(runState(), uint8_t{kRunBurnList});
    const CmdLineRecord before = ui_->table().Get(0);
    dialogs_.clear();

    Ctl<QLineEdit>(w(), 1023)->setText("AA");
    click(1028);   // Modify
    click(1104);   // Clear
    dialogs_.fileAnswers.push_back(dir_.path() + "/none.ini");
    click(1003);   // Import
    click(1054);   // Burn again
    click(1056);   // Read
    const QString busy = "Running...!!! Operation not allowed!!!";
    QCOMPARE(dialogs_.texts(), (QStringList{busy, busy, busy, busy, busy}));
    QCOMPARE(row(0)->text(2), QString("01 02"));
    QCOMPARE(row(0)->text(5), QString("keep"));
    const CmdLineRecord after = ui_->table().Get(0);
    QCOMPARE(after.cmdCount, before.cmdCount);
    QCOMPARE(after.intervalMs, before.intervalMs);

    // A reset of the run state (as "Reset Device" does) ends the burn silently;
    // the worker then serves the next request.
    dlg_->worker().SetRunState(kRunIdle);
    device_->ClearFaults();
    dialogs_.clear();
    dialogs_.unsavedAnswers = {UserDialogs::Unsaved::Discard};   // replace the edited rows
    click(1056);
    QCOMPARE(dialogs_.texts(), QStringList{});
    QTRY_COMPARE_WITH_TIMEOUT(status(), kReadOk, kJobTimeoutMs);
    QCOMPARE(int(ui_->jobs().burnStep.load()), 1);   // the begin command was never accepted
  }
};

QTEST_MAIN(CmdListTransferTest)
#include "test_cmdlist_transfer.moc"
