// Commands run in this process on emulated converters of an in-process bus
// whose paths change at every arrival, as hidraw nodes do on Linux.
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "app/cli/cli.h"
#include "device/frame.h"
#include "support/random_device_state.h"
#include "commission/config_document.h"
#include "commission/device_backup.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;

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

// Runs a command with its standard error going to a file, and returns what it wrote there.
int RunCapturingErrors(const QStringList& arguments, const cli::TransportFactory& bus, QString* err) {
  QTemporaryFile file;
  if (!file.open()) return -1;
  std::fflush(stderr);
  const int saved = ::dup(2);
  ::dup2(file.handle(), 2);
  const int code = cli::RunCommand(arguments, bus);
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  file.seek(0);
  *err = QString::fromUtf8(file.readAll());
  return code;
}

// The bus as a user without access rights sees it: every interface is listed
// as present but cannot be opened. onOpen is told of each attempt.
class NoAccess : public HidTransport {
 public:
  NoAccess(std::unique_ptr<HidTransport> bus, std::function<void()> onOpen)
      : bus_(std::move(bus)), onOpen_(std::move(onOpen)) {}
  std::vector<HidInterfaceInfo> Enumerate() override {
    std::vector<HidInterfaceInfo> found = bus_->Enumerate();
    for (HidInterfaceInfo& info : found) info.accessible = false;
    return found;
  }
  bool Open(const QString&) override {
    onOpen_();
    return false;
  }
  void Close() override {}
  bool IsOpen() const override { return false; }
  bool Write(const uint8_t*, int) override { return false; }
  int Read(uint8_t*, int) override { return 0; }

 private:
  std::unique_ptr<HidTransport> bus_;
  std::function<void()> onOpen_;
};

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

    QString err;
    QCOMPARE(RunCapturingErrors({"dalvo-config", "burn", path, "--device", "serial:0002"}, bus, &err), 11);
    QVERIFY2(err.contains("names command line 5 as incomplete"), qPrintable(err));
    QVERIFY(b->receivedWithCode(CMD_LIST_BEGIN).empty());
    QCOMPARE(cli::RunCommand({"dalvo-config", "burn", path, "--force", "--device", "serial:0002", "-q"}, bus), 0);
    QCOMPARE(b->state().lines[0], state.lines[0]);

    // Lines the device refuses: a refusal, not the window's time-out text.
    b->SetStoreListener([&] { b->RefuseNext(3, 1000); });   // after the begin command
    QCOMPARE(RunCapturingErrors({"dalvo-config", "burn", path, "--force", "--device", "serial:0002"}, bus, &err), 7);
    b->SetStoreListener({});
    QVERIFY2(err.contains("refused"), qPrintable(err));
    QVERIFY2(!err.contains("timeout"), qPrintable(err));
  }

  // restore --each: a Ctrl+C in the middle of a unit lets it finish (written
  // and verified, exit 0); a second one ends at once (exit 130), the unit
  // written in part.
  void ctrlCFinishesTheUnitInWork() {
    auto master = Unit("M"), unit = Unit("0001");
    vdev::StoredState state = vdev::StoredState::Factory();
    for (int i : {0, 2, 16, 31}) state.lines[size_t(i)] = {1, 1, 0, 0, 2, 0x55, uint8_t(i)};
    master->SetState(state);
    auto bus = [&] { return vdev::MakeInProcessBus({master, unit}); };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("master.ini"));
    QCOMPARE(cli::RunCommand({"dalvo-config", "backup", path, "--device", "serial:M", "-q"}, bus), 0);

    for (int interrupts : {1, 2}) {
      unit->SetState(vdev::StoredState::Factory());
      std::atomic<int> stores{0};
      unit->SetStoreListener([&] {
        if (++stores != 3) return;   // two groups written
        for (int i = 0; i < interrupts; ++i) std::raise(i == 0 ? SIGINT : SIGTERM);
      });
      QString err;
      const int code = RunCapturingErrors(
          {"dalvo-config", "restore", path, "--each", "--device", "serial:0001", "-q"}, bus, &err);
      unit->SetStoreListener({});
      if (interrupts == 1) {
        QCOMPARE(code, 0);
        QCOMPARE(unit->state().lines, state.lines);
        QCOMPARE(unit->state().serial, state.serial);
      } else {
        QCOMPARE(code, 130);
        QVERIFY(unit->state().lines != state.lines);
        QVERIFY2(err.contains("serial number 0001 is half-written; restore it again."), qPrintable(err));
      }
    }
  }

  // A unit that cannot be opened for want of access ends the loop's run with 5,
  // as a single restore does.
  void eachUnitWithoutAccessGivesItsCode() {
    auto master = Unit("M");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("master.ini"));
    auto bus = [&] { return vdev::MakeInProcessBus({master}); };
    QCOMPARE(cli::RunCommand({"dalvo-config", "backup", path, "--device", "serial:M", "-q"}, bus), 0);
    auto locked = [&]() -> std::unique_ptr<HidTransport> {
      // Ctrl+C while the unit is being opened: the loop ends after it.
      return std::make_unique<NoAccess>(vdev::MakeInProcessBus({master}), [] { std::raise(SIGINT); });
    };
    QCOMPARE(cli::RunCommand({"dalvo-config", "restore", path, "--each", "-q"}, locked), 5);
  }

  // "new" writes the configuration the window's new one starts from, with no
  // converter; it is an ordinary backup file that restore and verify take.
  void newConfigurationIsRestoredAndVerified() {
    auto unit = Unit("0003");
    auto bus = [&] { return vdev::MakeInProcessBus({unit}, vdev::BusPaths::NewAtEachArrival); };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.ini"));
    QCOMPARE(cli::RunCommand({"dalvo-config", "new", "lum-ser", path, "--firmware", "1.4"}, bus), 0);
    commission::DeviceBackup written;
    QString error;
    QVERIFY2(commission::LoadBackupFile(path, &written, &error), qPrintable(error));
    QCOMPARE(written.identity.model, QStringLiteral("Lum-Ser"));
    QCOMPARE(written.identity.versionRaw, uint16_t{0x0104});
    QCOMPARE(+written.records.modbus.startRegister, +commission::NewConfiguration("Lum-Ser", 0x0104).records.modbus.startRegister);

    QCOMPARE(cli::RunCommand({"dalvo-config", "verify", path, "--wait", "0"}, bus), 10);   // factory state differs
    QCOMPARE(cli::RunCommand({"dalvo-config", "restore", path, "--wait", "0"}, bus), 0);
    QCOMPARE(cli::RunCommand({"dalvo-config", "verify", path, "--wait", "0"}, bus), 0);
    QCOMPARE(unit->state().serial[5], uint8_t{0xC2});   // 115200 baud (the unit came with 9600)

    // A name outside the family, or a version that is none, writes nothing.
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    QCOMPARE(cli::RunCommand({"dalvo-config", "new", "Lum-Serial", other}, bus), 2);
    QCOMPARE(cli::RunCommand({"dalvo-config", "new", "Lum-Ser", other, "--firmware", "1.x"}, bus), 2);
    QVERIFY(!QFile::exists(other));
  }

  // A loader that never reports ready for the data: the command fails with a
  // communication error and says that the converter waits in its loader.
  void upgradeWhoseLoaderNeverGetsReadyFails() {
    auto unit = Unit("0003");
    vdev::Timing t = unit->timing();
    t.loaderReadyMs = 600000;
    unit->SetTiming(t);
    auto bus = [&] { return vdev::MakeInProcessBus({unit}, vdev::BusPaths::NewAtEachArrival); };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lum-Ser.kro"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(1000, '\x5A')) == 1000);
    f.close();
    QString said;
    QCOMPARE(RunCapturingErrors({"dalvo-config", "upgrade", path}, bus, &said), 6);
    // The reason is the last line, not the start packet's "...Check firmware is OK!!!".
    const QString reason = said.trimmed().section(QLatin1Char('\n'), -1);
    QVERIFY2(reason.contains("Upgrade failed") && reason.contains("loader"), qPrintable(said));
    QCOMPARE(unit->mode(), uint8_t{15});   // left in its loader
  }
};

QTEST_GUILESS_MAIN(InProcessCommandsTest)
#include "inprocess_commands_test.moc"
