// Commands run in this process on emulated converters of an in-process bus
// whose paths change at every arrival, as hidraw nodes do on Linux.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/cli/cli.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;

#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
#endif

namespace {

std::shared_ptr<vdev::VirtualDevice> Unit(const char* serial) {
  vdev::Identity id;
  id.product = QStringLiteral("Lum-Ser");
  id.serial = QString::fromLatin1(serial);
  auto d = std::make_shared<vdev::VirtualDevice>(id);
  vdev::Timing t;
  t.offBusMs = 200;
  t.appStartDelayMs = 200;
  d->SetTiming(t);
  return d;
}

}  // namespace

class InProcessCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  // A firmware upgrade restarts the converter twice (into its loader and back);
  // each time it comes back under a new path. Picked by serial number, it is
  // followed to both, and the other unit of the same model is never touched.
  void serialPickFollowsTheUnitToItsNewPaths() {
    auto a = Unit("0001"), b = Unit("0002");
    auto bus = [&] { return vdev::MakeInProcessBus({a, b}, vdev::BusPaths::NewAtEachArrival); };
    QTemporaryDir dir;
    QByteArray image;
    for (int i = 0; i < 1000; ++i) image.append(char(i * 5));
    const QString path = dir.filePath(QStringLiteral("Lum-Ser.kro"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(image) == image.size());
    f.close();

    QCOMPARE(cli::RunCommand({"dalvo-config", "upgrade", path, "--device", "serial:0002"}, bus), 0);
    // Into its loader and back, each time under a new path. The hand-over asks
    // the application to enter its loader again on every pass until the loader
    // answers: a unit that takes as long to leave the bus as a pass lasts
    // (20 ms here) can get the request twice and restart into its loader twice.
    QVERIFY(b->restarts() >= 2);
    const std::vector<uint8_t> got = b->upgradeImage();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(got.data()), static_cast<qsizetype>(got.size())), image);
    QCOMPARE(b->mode(), uint8_t{16});   // back in its application
    QCOMPARE(a->restarts(), 0);
    QVERIFY(a->upgradeImage().empty());

    // Plugged in again (another path once more), the pick still finds it.
    b->Unplug(0);
    b->Replug();
    QCOMPARE(cli::RunCommand({"dalvo-config", "info", "--device", "serial:0002", "--wait", "0"}, bus), 0);
  }
};

QTEST_GUILESS_MAIN(InProcessCommandsTest)
#include "inprocess_commands_test.moc"
