// The firmware upgrade through the real main window: choosing the image, the
// start's waits, the hand-over into the loader of the in-process emulated
// device, the transfer on the worker, and the ways it can be cut short.
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/dalvo_dlg.h"
#include "device/frame.h"
#include "device/ui/controls.h"
#include "firmware/firmware_image.h"
#include "firmware/ui/upgrade_ui.h"
#include "firmware/upgrade_job.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;

namespace {

constexpr int kJobTimeoutMs = 60000;
const QString kBusy = "Running...!!! Operation not allowed!!!";

QByteArray TestImage(int size) {
  QByteArray b(size, '\0');
  for (int i = 0; i < size; ++i) b[i] = static_cast<char>((i * 31 + i / 97) & 0xFF);
  return b;
}

}  // namespace

class UpgradeWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  test::RecordingDialogs dialogs_;
  std::shared_ptr<vdev::VirtualDevice> device_;
  std::unique_ptr<CDalvoDlg> dlg_;
  UpgradeUi* ui_ = nullptr;
  QStringList statusTexts_;   // every text the status field showed, in order
  int progressTop_ = 0;

  QWidget* w() const { return dlg_.get(); }
  QString status() const { return Ctl<QPlainTextEdit>(w(), 1000)->toPlainText(); }
  uint8_t runState() const { return dlg_->worker().runState(); }
  void click(int id) { Ctl<QPushButton>(w(), id)->click(); }
  QProgressBar* bar() const { return Ctl<QProgressBar>(w(), 1005); }
  size_t dataPackets() const { return device_->receivedWithCode(CMD_UPGRADE_DATA).size(); }
  // The worker's pass in flight has ended and an idle pass followed (it is
  // woken for it): what it sends from here on follows the run state as now.
  // A device that has left the bus (a reset restarts it) takes nothing anyway.
  bool idlePassesFollow() {
    const uint64_t before = dlg_->worker().passCount();
    return QTest::qWaitFor([&] {
      dlg_->worker().Wake();
      return dlg_->worker().passCount() >= before + 2 || !dlg_->link().deviceOpen();
    }, 10000);
  }

  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return path;
  }

  void makeWindow() {
    vdev::Timing timing;
    timing.restartDelayMs = 5;
    timing.offBusMs = 50;
    timing.loaderReadyMs = 10;
    timing.verifyMs = 10;
    timing.appStartDelayMs = 200;
    device_ = std::make_shared<vdev::VirtualDevice>(vdev::Identity{}, timing);
    dlg_ = test::StartWindow(vdev::MakeInProcessTransport(device_), &dialogs_, dir_.path(), 0.05);
    QVERIFY(dlg_->link().deviceOpen());
    ui_ = dlg_->findChild<UpgradeUi*>();
    QVERIFY(ui_);
    QTRY_COMPARE(runState(), uint8_t{0});
    connect(Ctl<QPlainTextEdit>(w(), 1000), &QPlainTextEdit::textChanged, this,
            [this] { statusTexts_ << status(); });
    connect(bar(), &QProgressBar::valueChanged, this, [this](int v) { progressTop_ = std::max(progressTop_, v); });
    device_->clearReceived();
    dialogs_.clear();
  }

  // Chooses the image through the open button and starts the upgrade.
  void chooseAndStart(const QString& path) {
    dialogs_.fileAnswers.push_back(path);
    click(1004);
    QCOMPARE(status(), FirmwareSizeText(QFileInfo(path).size()));
    click(1002);
  }

 private slots:
  void init() {
    statusTexts_.clear();
    progressTop_ = 0;
  }
  void cleanup() {
    dlg_.reset();
    device_.reset();
    dialogs_.clear();
  }

  void choosingTheImage() {
    makeWindow();
    if (QTest::currentTestFailed()) return;
    QVERIFY(Ctl<QPushButton>(w(), 1004)->isEnabled());
    QVERIFY(Ctl<QPushButton>(w(), 1002)->isEnabled());
    auto* path = Ctl<QPlainTextEdit>(w(), 1006);

    const QString fw1 = writeFile("fw1.kro", QByteArray(40960, 'x'));
    dialogs_.fileAnswers.push_back(fw1);
    click(1004);
    QCOMPARE(dialogs_.lastDialogFilter, QString("Firmware file(*.kro)"));
    QCOMPARE(path->toPlainText(), fw1);
    QCOMPARE(status(), QString("Firmware size =40960=40k"));
    QCOMPARE(ui_->firmwareName, QByteArray("fw1.kro", 8));
    QCOMPARE(ui_->firmwareNameLen(), 8);

    // Cancelling keeps the file chosen before.
    click(1004);
    QCOMPARE(path->toPlainText(), fw1);

    // A name the start packet cannot carry is refused; the earlier choice stays.
    const QString longName = writeFile(QString(52, 'n') + ".kro", "abc");
    dialogs_.fileAnswers.push_back(longName);
    click(1004);
    QCOMPARE(dialogs_.lastText(), NameTooLongText(QFileInfo(longName).fileName(), 56));
    QCOMPARE(ui_->m_firmwarePath, fw1);

    // A file that cannot be opened: the message, and the path stays chosen.
    const QString missing = dir_.filePath("gone.kro");
    dialogs_.fileAnswers.push_back(missing);
    click(1004);
    QCOMPARE(dialogs_.messages().back().text, QString("Read File Err！"));
    QCOMPARE(dialogs_.messages().back().caption, ProgramTitle());
    QCOMPARE(path->toPlainText(), missing);
    // ... and its start meets the same message, with nothing sent.
    click(1002);
    QTRY_COMPARE(dialogs_.messages().size(), size_t{3});
    QCOMPARE(dialogs_.lastText(), QString("Read File Err！"));
    QCOMPARE(runState(), uint8_t{0});

    // Not while the worker runs a job.
    dlg_->worker().SetRunState(kRunLiveOutput);
    dialogs_.fileAnswers.push_back(fw1);
    click(1004);
    QCOMPARE(dialogs_.lastText(), kBusy);
    QCOMPARE(dialogs_.fileAnswers.size(), size_t{1});   // no dialog was shown
    dialogs_.fileAnswers.clear();
    QCOMPARE(path->toPlainText(), missing);
    dlg_->worker().SetRunState(kRunIdle);
    QVERIFY(device_->receivedWithCode(CMD_UPGRADE_START).empty());
  }

  void startWithoutImageAsksForOne() {
    makeWindow();
    if (QTest::currentTestFailed()) return;
    click(1002);
    QTRY_COMPARE(dialogs_.texts(), QStringList{UpgradeUi::ChooseHintText()});
    QCOMPARE(runState(), uint8_t{0});
  }

  // A device running its application: the worker asks it into its loader, it
  // leaves the bus and comes back, and the whole image goes across.
  void wholeUpgradeThroughTheHandOver() {
    makeWindow();
    if (QTest::currentTestFailed()) return;
    const QByteArray image = TestImage(65536);
    chooseAndStart(writeFile("LumKey-SerTonReg.kro", image));
    if (QTest::currentTestFailed()) return;
    // The start's waits are timers: the click has returned before the image is read.
    QVERIFY(!status().startsWith("Read firmware file"));
    QCOMPARE(runState(), uint8_t{0});
    QTRY_COMPARE_WITH_TIMEOUT(runState(), uint8_t{kRunUpgrade}, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(runState(), uint8_t{0}, kJobTimeoutMs);
    QTRY_COMPARE(status(), QString("Upgrade successful!"));

    QVERIFY(!device_->receivedWithCode(CMD_ENTER_IAP).empty());
    const auto got = device_->upgradeImage();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(got.data()), static_cast<qsizetype>(got.size())), image);
    QCOMPARE(device_->upgradeFileName(), QString("LumKey-SerTonReg.kro"));

    // The texts in their order.
    const QStringList expected = {"Read firmware file Successfully!\nFirmware size= 65536 =64k",
                                  "...Check firmware is OK!!!",
                                  "Updating firmware..., Please ensure stable USB power!!",
                                  "Bytes transmitted =65536",
                                  "Check Firmware successful!",
                                  "DataLength==65",
                                  "Upgrade successful!"};
    qsizetype at = 0;
    for (const QString& t : expected) {
      at = statusTexts_.indexOf(t, at);
      QVERIFY2(at >= 0, qPrintable("missing or out of order: " + t));
    }
    QCOMPARE(statusTexts_.last(), QString("Upgrade successful!"));
    QCOMPARE(bar()->maximum(), UpgradeJob::PacketCount(65536));
    QCOMPARE(progressTop_, bar()->maximum());
  }

  // Reset Device and unplugging end the transfer in the middle of the data.
  void transferCutShort_data() {
    QTest::addColumn<bool>("unplug");
    QTest::newRow("Reset Device") << false;
    QTest::newRow("unplugged") << true;
  }
  void transferCutShort() {
    QFETCH(bool, unplug);
    makeWindow();
    if (QTest::currentTestFailed()) return;
    chooseAndStart(writeFile("LumKey-SerTonReg.kro", TestImage(256 * 1024)));
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY_WITH_TIMEOUT(dataPackets() >= 20, kJobTimeoutMs);
    if (unplug) device_->Unplug();
    else click(1001);
    QTRY_COMPARE_WITH_TIMEOUT(runState(), uint8_t{0}, 10000);
    QCOMPARE(int(dlg_->worker().upgradeStep.load()), 0);
    // An unplugged device takes nothing more; after a reset, the transfer's
    // pass in flight ends and the worker's passes are idle.
    if (!unplug) QVERIFY(idlePassesFollow());
    const size_t sent = dataPackets();
    if (!unplug) QVERIFY(idlePassesFollow());
    QCOMPARE(dataPackets(), sent);
    QVERIFY(sent < 4000);
    for (const QString& t : statusTexts_) QVERIFY2(!t.startsWith("Upgrade successful"), qPrintable(t));
    if (unplug) QVERIFY(!dlg_->link().deviceOpen());
  }

  // Closing the window while an upgrade runs asks first.
  void closingDuringTheUpgradeAsks() {
    makeWindow();
    if (QTest::currentTestFailed()) return;
    chooseAndStart(writeFile("LumKey-SerTonReg.kro", TestImage(256 * 1024)));
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY_WITH_TIMEOUT(dataPackets() >= 5, kJobTimeoutMs);
    dlg_->show();
    dialogs_.yesNoAnswers = {false};
    QVERIFY(!dlg_->close());
    QCOMPARE(dialogs_.questions.back().text, UpgradeUi::CloseQuestionText());
    QVERIFY(dlg_->isVisible());
    QCOMPARE(runState(), uint8_t{kRunUpgrade});
    dialogs_.yesNoAnswers = {true};
    QVERIFY(dlg_->close());
    // Closing has stopped and joined the worker: the transfer cannot go on.
    QVERIFY(dlg_->worker().stopRequested());
  }
};

QTEST_MAIN(UpgradeWindowTest)
#include "test_upgrade_window.moc"
