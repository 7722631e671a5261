// Commands run in this process on emulated converters of an in-process bus
// whose paths change at every arrival, as hidraw nodes do on Linux.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/cli/cli.h"
#include "device/frame.h"
#include "support/random_device_state.h"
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

  // Whatever a converter holds (here with a key mode and flags the window
  // cannot set) is backed up, restored into another unit and verified by the
  // commands, each ending with 0, and the second unit then holds the same.
  void anyContentIsBackedUpRestoredAndVerified() {
    auto a = Unit("0001"), b = Unit("0002");
    auto bus = [&] { return vdev::MakeInProcessBus({a, b}); };
    QTemporaryDir dir;
    std::mt19937 rng(7);
    for (int n = 0; n < 2; ++n) {
      vdev::StoredState state = test::RandomDeviceState(rng, a->areaLimit());
      state.serial[0] = 0xBD;
      state.switches[0] = 0xE0;   // K1KeyMode
      state.switches[6] = 0x02;   // K3KeyMode
      a->SetState(state);
      const QString path = dir.filePath(QStringLiteral("unit%1.ini").arg(n));
      const QString from = QStringLiteral("serial:0001"), to = QStringLiteral("serial:0002");
      QCOMPARE(cli::RunCommand({"dalvo-config", "backup", path, "--device", from, "-q"}, bus), 0);
      QCOMPARE(cli::RunCommand({"dalvo-config", "verify", path, "--device", from, "-q"}, bus), 0);
      QCOMPARE(cli::RunCommand({"dalvo-config", "restore", path, "--device", to, "-q"}, bus), 0);
      QCOMPARE(cli::RunCommand({"dalvo-config", "verify", path, "--device", to, "-q"}, bus), 0);
      QCOMPARE(cli::RunCommand({"dalvo-config", "restore", path, "--dry-run", "--device", to, "-q"}, bus), 0);
      const vdev::StoredState got = b->state();
      QCOMPARE(got.serial, state.serial);
      QCOMPARE(got.switches, state.switches);
      QCOMPARE(got.dmxToUart, state.dmxToUart);
      QCOMPARE(got.lines, state.lines);
    }
  }

  // read-list names the lines that came back incomplete in the file; burn
  // refuses such a file (naming them, nothing sent) unless --force.
  void listReadInPartIsNotBurntAsEmptyLines() {
    auto a = Unit("0001"), b = Unit("0002");
    auto bus = [&] { return vdev::MakeInProcessBus({a, b}); };
    vdev::StoredState state = vdev::StoredState::Factory();
    state.lines[0] = {1, 1, 0, 0, 2, 0x11, 0x22};
    state.lines[4] = {1, 1, 0, 0, 40};   // 40 command bytes: past the 32 a short read carries
    a->SetState(state);
    a->SetShortListRead(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.ini"));
    QCOMPARE(cli::RunCommand({"dalvo-config", "read-list", path, "--device", "serial:0001", "-q"}, bus), 11);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("IncompleteLines=5"));

    QCOMPARE(cli::RunCommand({"dalvo-config", "burn", path, "--device", "serial:0002", "-q"}, bus), 11);
    QVERIFY(b->receivedWithCode(CMD_LIST_BEGIN).empty());
    QCOMPARE(cli::RunCommand({"dalvo-config", "burn", path, "--force", "--device", "serial:0002", "-q"}, bus), 0);
    QCOMPARE(b->state().lines[0], state.lines[0]);
  }
};

QTEST_GUILESS_MAIN(InProcessCommandsTest)
#include "inprocess_commands_test.moc"
