// The program's own start: the window is shown and painted before the device
// is searched for and read; those steps follow at once after the first paint
// (or half a second after the start when the window is not painted).
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/dalvo_dlg.h"
#include "device/device_link.h"
#include "device/ui/controls.h"
#include "support/recording_dialogs.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"
#include "support/test_window.h"

using namespace dalvo;


namespace {

// What the device had been asked, and what the person had been told, when
// the window was first painted.
class FirstPaint : public QObject {
 public:
  FirstPaint(const vdev::VirtualDevice& device, const test::RecordingDialogs& dialogs)
      : device_(device), dialogs_(dialogs) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen) {
      seen = true;
      reportsThen = device_.received().size();
      textsThen = dialogs_.texts();
    }
    return QObject::eventFilter(watched, event);
  }
  bool seen = false;
  std::size_t reportsThen = 0;
  QStringList textsThen;

 private:
  const vdev::VirtualDevice& device_;
  const test::RecordingDialogs& dialogs_;
};

}  // namespace

class StartOrderTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  test::RecordingDialogs dialogs_;

  std::unique_ptr<CDalvoDlg> makeWindow(std::shared_ptr<vdev::VirtualDevice> device) {
    return test::MakeWindow(vdev::MakeInProcessTransport(std::move(device)), &dialogs_, dir_.path());
  }

 private slots:
  void init() { dialogs_.clear(); }

  void deviceStepsFollowTheFirstPaint_data() {
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<QString>("told");
    QTest::newRow("converter attached") << true << QString();
    QTest::newRow("no converter") << false << QStringLiteral("USB device not found!");
  }
  void deviceStepsFollowTheFirstPaint() {
    QFETCH(bool, plugged);
    QFETCH(QString, told);
    auto device = std::make_shared<vdev::VirtualDevice>();
    vdev::StoredState s = vdev::StoredState::Factory();
    s.serial[12] = 42;   // RS485 address
    device->SetState(s);
    if (!plugged) device->Unplug(0);
    auto dlg = makeWindow(device);
    FirstPaint watch(*device, dialogs_);
    qApp->installEventFilter(&watch);
    dlg->Startup(CDalvoDlg::DeviceSteps::AfterFirstPaint);
    QVERIFY(!dlg->deviceStepsDone());
    QVERIFY(device->received().empty());
    dlg->show();
    QVERIFY(QTest::qWaitFor([&] { return dlg->deviceStepsDone(); }, 5000));
    qApp->removeEventFilter(&watch);
    QVERIFY(watch.seen);
    QCOMPARE(watch.reportsThen, std::size_t{0});
    QVERIFY2(!watch.textsThen.contains(QStringLiteral("USB device not found!")), qPrintable(watch.textsThen.join('|')));
    if (plugged) {
      QVERIFY(dlg->link().deviceOpen());
      QCOMPARE(Ctl<QLineEdit>(dlg.get(), 1021)->text(), QStringLiteral("42"));   // its settings were read
      QVERIFY(!dialogs_.texts().contains(QStringLiteral("USB device not found!")));
    } else {
      QCOMPARE(dialogs_.lastText(), told);
    }
  }

  void aWindowThatIsNotPaintedGetsTheDeviceAllTheSame() {
    auto device = std::make_shared<vdev::VirtualDevice>();
    auto dlg = makeWindow(device);
    dlg->Startup(CDalvoDlg::DeviceSteps::AfterFirstPaint);   // never shown
    QVERIFY(QTest::qWaitFor([&] { return dlg->deviceStepsDone(); }, 5000));
    QVERIFY(dlg->link().deviceOpen());
  }
};

QTEST_MAIN(StartOrderTest)
#include "test_start_order.moc"
