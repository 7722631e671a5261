// The whole-device backup: the file (round trip, and every kind of bad file
// refused with the key named) and backup/restore between two emulated devices.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstring>
#include <functional>

#include "cmdlist/cmd_list_jobs.h"
#include "commission/device_backup.h"
#include "commission/device_jobs.h"
#include "common/pacing.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame.h"
#include "support/random_device_state.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

namespace dalvo::commission {
namespace {

using config::SettingsGroup;

DeviceBackup SampleBackup() {
  DeviceBackup b;
  b.identity = {QStringLiteral("LumKey-SerTonReg"), 0x0105, QStringLiteral("SN-0042")};
  auto& s = b.records.serial;
  s.flags = 0x2B;
  s.dmxChannelMode = 3;
  s.dmxAddress = 99;
  s.baudRate = 115200;
  s.parity = 2;
  s.stopBits = 1;
  s.modbusBaseAddress = 40001;
  s.rs485Address = 17;
  s.dmxRefreshRate = 40;
  for (int i = 0; i < 14; ++i) s.reserved[i] = static_cast<uint8_t>(0xA0 + i);
  b.records.switches.key[0] = {0x25, 4, 5};
  b.records.switches.key[2] = {0x01, 32, 0};
  auto& t = b.records.stream;
  t.headLength = 3;
  for (int i = 0; i < 10; ++i) t.head[i] = static_cast<uint8_t>(0xF0 + i);
  t.startChannel = 500;
  t.totalChannels = 13;
  t.checkMode = 4;
  t.startByte = 2;
  t.sendMode = 1;
  t.sendInterval = 250;
  b.records.modbus = {7, 1234, 100, 2, 900, 0};
  b.rows[0] = {QStringLiteral("55 AA 01 ;10 20 "), QStringLiteral("100"), QString(), QStringLiteral("灯光 scene"), true};
  b.rows[31] = {QStringLiteral("FF "), QStringLiteral("0"), QString(), QStringLiteral("last"), false};
  return b;
}

bool SameRecords(const config::SettingsRecords& a, const config::SettingsRecords& b) {
  return std::memcmp(&a.serial, &b.serial, sizeof a.serial) == 0 &&
         std::memcmp(&a.switches, &b.switches, sizeof a.switches) == 0 &&
         std::memcmp(&a.stream, &b.stream, sizeof a.stream) == 0 &&
         std::memcmp(&a.modbus, &b.modbus, sizeof a.modbus) == 0;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
}

TEST(BackupFile, RoundTripKeepsEveryByteAndRemark) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("box.ini"));
  const DeviceBackup b = SampleBackup();
  QString error;
  ASSERT_TRUE(SaveBackupFile(path, b, &error)) << error.toStdString();
  const QString text = QString::fromUtf8(ReadAll(path));
  EXPECT_TRUE(text.contains(QStringLiteral("DmxAddress=100")));   // shown from 1
  EXPECT_TRUE(text.contains(QStringLiteral("Reserved=A0 A1 A2")));
  EXPECT_TRUE(text.contains(QStringLiteral("Version=0x0105")));

  DeviceBackup back;
  ASSERT_TRUE(LoadBackupFile(path, &back, &error)) << error.toStdString();
  EXPECT_TRUE(SameRecords(back.records, b.records));
  EXPECT_EQ(back.identity.model, b.identity.model);
  EXPECT_EQ(back.identity.versionRaw, b.identity.versionRaw);
  EXPECT_EQ(back.identity.serial, b.identity.serial);
  EXPECT_EQ(back.rows[0].remark, QStringLiteral("灯光 scene"));
  EXPECT_EQ(back.rows[0].command, b.rows[0].command.trimmed());   // values are read trimmed, as in a list file
  EXPECT_TRUE(back.rows[0].checked);
  EXPECT_EQ(back.rows[31].command, b.rows[31].command.trimmed());
  EXPECT_TRUE(CompareBackups(b, back).isEmpty());

  // A group file holds only its own section; a whole backup serves as one too.
  config::SettingsRecords records{};
  ASSERT_TRUE(LoadGroupFile(path, SettingsGroup::ByteStream, &records, &error));
  EXPECT_EQ(std::memcmp(&records.stream, &b.records.stream, sizeof records.stream), 0);
  const QString group = dir.filePath(QStringLiteral("modbus.ini"));
  ASSERT_TRUE(SaveGroupFile(group, SettingsGroup::Modbus, b.records, &error));
  records = {};
  ASSERT_TRUE(LoadGroupFile(group, SettingsGroup::Modbus, &records, &error));
  EXPECT_EQ(records.modbus.startRegister, 1234);
  EXPECT_FALSE(LoadGroupFile(group, SettingsGroup::Serial, &records, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("SERIAL/Flags"))) << error.toStdString();
}

TEST(BackupFile, BadFilesAreRefusedNamingTheKey) {
  QTemporaryDir dir;
  const QString good = dir.filePath(QStringLiteral("good.ini"));
  ASSERT_TRUE(SaveBackupFile(good, SampleBackup(), nullptr));
  const QString original = QString::fromUtf8(ReadAll(good));

  struct Case {
    const char* pattern;       // a line of the file (regular expression) ...
    const char* replacement;   // ... and what takes its place
    const char* named;         // what the message must name
    const char* also = "";     // and what else it must say
  };
  const Case cases[] = {
      {"Format=1", "Format=3", "BACKUP/Format"},
      {"Format=1\r\n", "", "BACKUP/Format"},
      {"Model=[^\r]*\r\n", "", "BACKUP/Model"},
      {"Version=0x0105", "Version=1.5", "BACKUP/Version"},
      // Numbers that do not fit the bytes of their field.
      {"Rs485Address=17", "Rs485Address=256", "SERIAL/Rs485Address", "0 to 255"},
      {"Rs485Address=17", "Rs485Address=abc", "SERIAL/Rs485Address"},
      {"Rs485Address=17", "Rs485Address=-1", "SERIAL/Rs485Address"},
      {"DmxAddress=100", "DmxAddress=0", "SERIAL/DmxAddress", "1 to 65536"},
      {"DmxAddress=100", "DmxAddress=65537", "SERIAL/DmxAddress", "1 to 65536"},
      {"BaudRate=115200", "BaudRate=4294967296", "SERIAL/BaudRate"},
      {"Reserved=A0[^\r]*", "Reserved=A0 A1", "SERIAL/Reserved"},
      {"Reserved=A0", "Reserved=G0", "SERIAL/Reserved"},
      {"Reserved=A0", "Reserved=100", "SERIAL/Reserved"},
      {"K2OnLine=0", "K2OnLine=256", "SWITCH/K2OnLine"},
      {"HeadLength=3", "HeadLength=256", "BYTE_STREAM/HeadLength"},
      {"TotalChannels=13", "TotalChannels=65536", "BYTE_STREAM/TotalChannels"},
      {"SendInterval=250", "SendInterval=", "BYTE_STREAM/SendInterval"},
      {"RegisterCount=100", "RegisterCount=256", "MODBUS_MASTER/RegisterCount"},
      {"StartRegister=1234", "StartRegister=65536", "MODBUS_MASTER/StartRegister"},
      {"SendInterval=900", "SendInterval=65536", "MODBUS_MASTER/SendInterval"},
      {"Check1=1", "Check1=yes", "CMD_LIST/Check1"},
      {"CmdTime1=100", "CmdTime1=70000", "CMD_LIST/CmdTime1"},
      {"CmdLine32=FF ", "CmdLine32=FG", "CMD_LIST/CmdLine32"},
      {"Note7=[^\r]*\r\n", "", "CMD_LIST/Note7"},
      // The file is checked as a whole: a second value of a key, or a section
      // given again, would be lost unseen (the first counts when reading).
      {"Rs485Address=17", "Rs485Address=17\r\nRs485Address=18", "SERIAL/Rs485Address", "twice"},
      {"Note32=last", "Note32=last\r\n[serial]\r\nFlags=0", "[serial]", "twice"},
      // Longer than the list's 255 characters: not cut to a shorter command.
      {"CmdLine32=FF ", "CmdLine32=FF                                                                                 "
                        "                                                                                           "
                        "                                                                                      01",
       "CMD_LIST/CmdLine32", "255"},
      // Text from the file is shown with visible escapes.
      {"Rs485Address=17", "Rs485Address=1\x1B[2J\x07", "SERIAL/Rs485Address", "1\\x1B[2J\\x07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replacement);
    QString text = original;
    const QRegularExpression re(QString::fromLatin1(c.pattern));
    ASSERT_TRUE(text.contains(re)) << c.pattern;
    text.replace(re, QString::fromUtf8(c.replacement));
    const QString path = dir.filePath(QStringLiteral("bad.ini"));
    WriteAll(path, text.toUtf8());
    DeviceBackup untouched = SampleBackup();
    untouched.identity.model = QStringLiteral("kept");
    QString error;
    EXPECT_FALSE(LoadBackupFile(path, &untouched, &error));
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.named))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.also))) << error.toStdString();
    EXPECT_FALSE(error.contains(QChar(0x1B)));
    EXPECT_EQ(untouched.identity.model, QStringLiteral("kept"));
  }
  QString error;
  DeviceBackup b;
  EXPECT_FALSE(LoadBackupFile(dir.filePath(QStringLiteral("missing.ini")), &b, &error));
  EXPECT_FALSE(error.isEmpty());
}

// A file holds whatever the device holds, also values the window's controls
// never produce: they load as they were saved.
TEST(BackupFile, ValuesTheWindowCannotSetAreKept) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("box.ini"));
  const std::function<void(config::SettingsRecords&)> cases[] = {
      [](auto& r) { r.serial.flags = 0xBD; },                 // bits 6 and 7
      [](auto& r) { r.switches.key[0].keyMode = 0xE0; },      // "On" scene 7
      [](auto& r) { r.switches.key[2].keyMode = 0x02; },      // bit 1
      [](auto& r) { r.switches.key[1] = {0xFF, 33, 255}; },   // no such lines
      [](auto& r) { r.serial.rs485Address = 0; r.serial.dmxAddress = 0xFFFF; r.serial.baudRate = 11520; },
      [](auto& r) { r.serial.parity = 200; r.serial.stopBits = 3; r.serial.dmxRefreshRate = 0; },
      [](auto& r) { r.stream.headLength = 255; r.stream.startChannel = 0; r.stream.totalChannels = 0xFFFF; },
      [](auto& r) { r.stream.checkMode = 9; r.stream.startByte = 0; r.stream.sendInterval = 0; },
      [](auto& r) { r.modbus.startRegister = 65500; r.modbus.registerCount = 255; r.modbus.sendMode = 7; },
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    DeviceBackup b = SampleBackup();
    cases[i](b.records);
    QString error;
    ASSERT_TRUE(SaveBackupFile(path, b, &error)) << error.toStdString();
    DeviceBackup back;
    ASSERT_TRUE(LoadBackupFile(path, &back, &error)) << error.toStdString();
    EXPECT_TRUE(SameRecords(back.records, b.records));
    config::SettingsRecords group{};
    for (SettingsGroup g : config::kAllGroups) EXPECT_TRUE(LoadGroupFile(path, g, &group, &error)) << error.toStdString();
  }
}

// A backup saved as UTF-16 without its byte order mark: refused for its
// encoding, not for what its bytes look like as another one.
TEST(BackupFile, TextInAnUnknownEncodingIsSaidToBeSo) {
  QTemporaryDir dir;
  const QString good = dir.filePath(QStringLiteral("good.ini"));
  ASSERT_TRUE(SaveBackupFile(good, SampleBackup(), nullptr));
  const QString text = QString::fromUtf8(ReadAll(good)).remove(QChar(0xFEFF));
  for (auto converter : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
    const QString path = dir.filePath(QStringLiteral("utf16.ini"));
    WriteAll(path, QStringEncoder(converter).encode(text));
    DeviceBackup b;
    QString error;
    EXPECT_FALSE(LoadBackupFile(path, &b, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not text in an encoding"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("twice"))) << error.toStdString();
  }
}

TEST(BackupFile, FilesThatAreNoFilesOrTooLargeAreRefusedBeforeReading) {
  QTemporaryDir dir;
  const QString huge = dir.filePath(QStringLiteral("huge.ini"));
  {
    QFile f(huge);   // 100 MB, not written out
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(100 * 1000 * 1000));
  }
  QStringList paths{huge, dir.path()};
#if defined(Q_OS_UNIX)
  paths << QStringLiteral("/dev/zero");
#endif
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    DeviceBackup b;
    QString error;
    EXPECT_FALSE(LoadBackupFile(path, &b, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("too large")) || error.contains(QStringLiteral("not a regular file")))
        << error.toStdString();
    config::SettingsRecords records{};
    error.clear();
    EXPECT_FALSE(LoadGroupFile(path, SettingsGroup::Serial, &records, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
  }
}

// Two emulated devices on their own links, each with the command list's jobs.
struct Box {
  explicit Box(vdev::Identity identity = {}, double pace = 0.02)
      : pacing(pace),
        device(std::make_shared<vdev::VirtualDevice>(identity)),
        link(vdev::MakeInProcessTransport(device), pacing),
        worker(link, pacing),
        lists(link, worker, table, {}),
        jobs(link, lists) {}
  Pacing pacing;
  std::shared_ptr<vdev::VirtualDevice> device;
  DeviceLink link;
  DeviceWorker worker;
  CmdLineTable table;
  CmdListJobs lists;
  DeviceJobs jobs;
};

vdev::StoredState TestedState() {
  vdev::StoredState s = vdev::StoredState::Factory();
  s.serial = {0x2B, 2, 41, 0, 0x00, 0xC2, 0x01, 0x00, 1, 2, 0x41, 0x9C, 9, 25,
              1,    2, 3,  4, 5,    6,    7,    8,    9, 10, 11, 12, 13, 14};   // reserved bytes set
  s.switches = {0x25, 4, 5, 0x41, 6, 0, 0x00, 7, 8};
  s.dmxToUart = {4, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0, 0xEE, 0xDD, 0x10, 0, 0x20, 0, 3, 2, 2, 0xF4, 0x01};
  s.modbusMaster = {9, 0x10, 0x00, 12, 1, 0xE8, 0x03, 0};
  // Line 1: two commands, checked, 100 ms; line 5: one command, unchecked.
  s.lines[0] = {2, 1, 100, 0, 3, 0x55, 0xAA, 0x01, 2, 0x10, 0x20};
  s.lines[4] = {1, 0, 0x10, 0x27, 4, 1, 2, 3, 4};
  return s;
}

auto Always = [] { return true; };

TEST(DeviceBackupAndRestore, BackupOfOneDeviceRestoredIntoAnotherMakesThemEqual) {
  Box a, b;
  a.device->SetState(TestedState());
  ASSERT_TRUE(a.link.FindDevice().opened);
  ASSERT_TRUE(b.link.FindDevice().opened);

  CmdListRows remarks{};
  remarks[0] = {QStringLiteral("55 aa 01;10 20"), QString(), QString(), QStringLiteral("fog on"), true};
  remarks[4] = {QStringLiteral("09"), QString(), QString(), QStringLiteral("not this line's"), false};
  DeviceBackup backup;
  QString error;
  int maximum = 0, last = 0;
  const Progress progress{[&](int m) { maximum = m; }, [&](int p) { last = p; }, {}};
  ASSERT_TRUE(a.jobs.ReadDevice(&backup, remarks, Always, progress, &error)) << error.toStdString();
  EXPECT_EQ(maximum, 36);
  EXPECT_EQ(last, 36);
  EXPECT_EQ(backup.rows[0].remark, QStringLiteral("fog on"));   // same commands, other spelling
  EXPECT_TRUE(backup.rows[4].remark.isEmpty());                  // other commands

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tested.ini"));
  ASSERT_TRUE(SaveBackupFile(path, backup, &error)) << error.toStdString();
  DeviceBackup loaded;
  ASSERT_TRUE(LoadBackupFile(path, &loaded, &error)) << error.toStdString();

  QStringList differences;
  DeviceBackup readBack;
  ASSERT_TRUE(b.jobs.WriteDevice(loaded, Always, {}, &readBack, &differences, &error)) << error.toStdString();
  EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();

  const vdev::StoredState sa = a.device->state(), sb = b.device->state();
  EXPECT_EQ(sa.serial, sb.serial);   // reserved bytes included
  EXPECT_EQ(sa.switches, sb.switches);
  EXPECT_EQ(sa.dmxToUart, sb.dmxToUart);
  EXPECT_EQ(sa.modbusMaster, sb.modbusMaster);
  EXPECT_EQ(sa.lines, sb.lines);
}

// Whatever a device holds goes into a backup file, loads, restores into
// another device and verifies: the two devices then hold the same, byte for
// byte (the Modbus record's reserved byte is always written as 0).
TEST(DeviceBackupAndRestore, AnyDeviceContentRoundTripsThroughABackupFile) {
  Box a({}, 0), b({}, 0);   // no pacing: the in-process device answers at once
  ASSERT_TRUE(a.link.FindDevice().opened);
  ASSERT_TRUE(b.link.FindDevice().opened);
  // Each save is flushed to its disk; a memory file system keeps the thousands quick.
  const QString memory = QStringLiteral("/dev/shm");
  QTemporaryDir dir(QFileInfo(memory).isDir() && QFileInfo(memory).isWritable()
                        ? memory + QStringLiteral("/dalvo-XXXXXX")
                        : QDir::tempPath() + QStringLiteral("/dalvo-XXXXXX"));
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("random.ini"));
  std::mt19937 rng(20261214);
  constexpr int kCases = 2000;
  for (int n = 0; n < kCases; ++n) {
    const vdev::StoredState state = test::RandomDeviceState(rng, a.device->areaLimit());
    a.device->SetState(state);
    DeviceBackup backup, loaded;
    QString error;
    ASSERT_TRUE(a.jobs.ReadDevice(&backup, {}, Always, {}, &error)) << n << ": " << error.toStdString();
    ASSERT_TRUE(SaveBackupFile(path, backup, &error)) << n << ": " << error.toStdString();
    ASSERT_TRUE(LoadBackupFile(path, &loaded, &error)) << n << ": " << error.toStdString();
    QStringList differences;
    ASSERT_TRUE(b.jobs.WriteDevice(loaded, Always, {}, nullptr, &differences, &error)) << n << ": " << error.toStdString();
    ASSERT_TRUE(differences.isEmpty()) << n << ": " << differences.join(u'\n').toStdString();
    ASSERT_TRUE(b.jobs.VerifyDevice(loaded, Always, {}, &differences, &error)) << n << ": " << error.toStdString();
    ASSERT_TRUE(differences.isEmpty()) << n << ": " << differences.join(u'\n').toStdString();

    const vdev::StoredState got = b.device->state();
    ASSERT_EQ(got.serial, state.serial) << n;
    ASSERT_EQ(got.switches, state.switches) << n;
    ASSERT_EQ(got.dmxToUart, state.dmxToUart) << n;
    ASSERT_TRUE(std::equal(state.modbusMaster.begin(), state.modbusMaster.end() - 1, got.modbusMaster.begin())) << n;
    ASSERT_EQ(got.modbusMaster.back(), 0) << n;
    ASSERT_EQ(got.lines, state.lines) << n;
  }
}

TEST(DeviceBackupAndRestore, RestoreReportsWhatTheDeviceDidNotKeep) {
  Box b;
  ASSERT_TRUE(b.link.FindDevice().opened);
  DeviceBackup backup = SampleBackup();
  backup.records.stream.startChannel = 1;   // the sample's 500 + 13 runs past 512 on a device check
  QStringList differences;
  QString error;
  // The device answers the serial write well but keeps what it had: simulated
  // by restoring the old state behind the tool's back after the writes.
  const vdev::StoredState before = b.device->state();
  bool reverted = false;
  const Progress progress{{}, [&](int position) {
                            if (position == 4 && !reverted) {
                              vdev::StoredState s = b.device->state();
                              s.serial = before.serial;
                              b.device->SetState(s);
                              reverted = true;
                            }
                          },
                          {}};
  ASSERT_TRUE(b.jobs.WriteDevice(backup, Always, progress, nullptr, &differences, &error)) << error.toStdString();
  EXPECT_TRUE(differences.contains(QStringLiteral("SERIAL/BaudRate: file 115200, device 9600")))
      << differences.join(u'\n').toStdString();
  EXPECT_TRUE(differences.contains(QStringLiteral("SERIAL/Rs485Address: file 17, device 1")));
  for (const QString& d : differences) EXPECT_TRUE(d.startsWith(QStringLiteral("SERIAL/"))) << d.toStdString();
}

TEST(DeviceBackupAndRestore, NothingIsWrittenWhenALineDoesNotFitTheDevice) {
  vdev::Identity old;
  old.version = 0x0104;   // command area of 32 bytes
  Box b(old);
  ASSERT_TRUE(b.link.FindDevice().opened);
  DeviceBackup backup = SampleBackup();
  backup.records.stream.startChannel = 1;
  QString area;
  for (int i = 0; i < 40; ++i) area += QStringLiteral("01 ");
  backup.rows[9].command = area;   // fits 52 bytes, not 32
  QString error;
  EXPECT_FALSE(b.jobs.WriteDevice(backup, Always, {}, nullptr, nullptr, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("CMD_LIST/CmdLine10"))) << error.toStdString();
  EXPECT_EQ(b.jobs.lastFailure(), DeviceJobs::Failure::DoesNotFit);
  EXPECT_TRUE(b.device->received().empty());
}

// A line record with the given commands (each a length and a fill byte).
std::array<uint8_t, vdev::kLineSize> LineOf(std::initializer_list<std::pair<int, uint8_t>> commands) {
  std::array<uint8_t, vdev::kLineSize> line{};
  line[0] = static_cast<uint8_t>(commands.size());
  line[1] = 1;
  size_t p = 4;
  for (const auto& [length, fill] : commands) {
    line[p++] = static_cast<uint8_t>(length);
    for (int i = 0; i < length; ++i) line[p++] = fill;
  }
  return line;
}

// A device of the 52-byte command area that sends back only the first 32 bytes
// of a line: a backup names the lines whose commands run past them and keeps
// only their whole commands; the file says so; a restore's read-back from such
// a device does not call those lines verified.
TEST(DeviceBackupAndRestore, LinesTheDeviceSendsOnlyInPartAreNamed) {
  Box a, b;
  a.device->SetShortListRead(true);
  vdev::StoredState state = vdev::StoredState::Factory();
  state.lines[0] = LineOf({{3, 0x11}});                 // 4 area bytes: whole
  state.lines[2] = LineOf({{39, 0x33}});                // 40 area bytes: nothing whole
  state.lines[6] = LineOf({{20, 0x77}, {20, 0x78}});    // the first command whole, the second cut
  state.lines[9] = LineOf({{30, 0xAA}, {0, 0}});        // 32 bytes exactly: whole
  a.device->SetState(state);
  ASSERT_TRUE(a.link.FindDevice().opened);
  ASSERT_TRUE(b.link.FindDevice().opened);

  DeviceBackup backup;
  QString error;
  ASSERT_TRUE(a.jobs.ReadDevice(&backup, {}, Always, {}, &error)) << error.toStdString();
  EXPECT_EQ(backup.incompleteLines, (QList<int>{3, 7}));
  EXPECT_EQ(backup.rows[0].command.count(u'1'), 6);
  EXPECT_TRUE(backup.rows[2].command.isEmpty());
  EXPECT_EQ(backup.rows[6].command.trimmed(), QString(QStringLiteral("77 ").repeated(20)).trimmed());
  EXPECT_FALSE(backup.rows[9].command.isEmpty());

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("partial.ini"));
  ASSERT_TRUE(SaveBackupFile(path, backup, &error)) << error.toStdString();
  const QByteArray text = ReadAll(path);
  EXPECT_TRUE(text.contains("Format=2")) << text.constData();
  EXPECT_TRUE(text.contains("IncompleteLines=3,7")) << text.constData();
  DeviceBackup loaded;
  ASSERT_TRUE(LoadBackupFile(path, &loaded, &error)) << error.toStdString();
  EXPECT_EQ(loaded.incompleteLines, (QList<int>{3, 7}));

  // Restored (as the forced restore does) into a device that sends everything
  // back: the whole commands arrive and are verified.
  QStringList differences;
  DeviceBackup readBack;
  ASSERT_TRUE(b.jobs.WriteDevice(loaded, Always, {}, &readBack, &differences, &error)) << error.toStdString();
  EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
  EXPECT_TRUE(readBack.incompleteLines.isEmpty());

  // The same device's own lines written back into it: lines 3 and 7 cannot be
  // read back whole, and are named instead of being called unchanged.
  DeviceBackup whole = loaded;
  whole.incompleteLines.clear();
  whole.rows[2].command = QString(QStringLiteral("33 ")).repeated(39);
  whole.rows[6].command = QString(QStringLiteral("77 ")).repeated(20) + u';' + QString(QStringLiteral("78 ")).repeated(20);
  ASSERT_TRUE(a.jobs.WriteDevice(whole, Always, {}, &readBack, &differences, &error)) << error.toStdString();
  EXPECT_EQ(readBack.incompleteLines, (QList<int>{3, 7}));
  EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
  EXPECT_EQ(a.device->state().lines[6], state.lines[6]);
  EXPECT_TRUE(UnverifiedLinesText(readBack.incompleteLines).contains(QStringLiteral("3, 7")));
}

TEST(BackupFile, IncompleteLinesKeyIsChecked) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("b.ini"));
  QString error;
  ASSERT_TRUE(SaveBackupFile(path, SampleBackup(), &error));
  const QByteArray good = ReadAll(path);
  struct Case {
    const char* name;
    QByteArray from, to;
    const char* key;
  };
  const Case cases[] = {
      {"not ascending", "Format=1", "Format=2\r\nIncompleteLines=7,3", "BACKUP/IncompleteLines"},
      {"out of range", "Format=1", "Format=2\r\nIncompleteLines=33", "BACKUP/IncompleteLines"},
      {"missing with format 2", "Format=1", "Format=2", "BACKUP/IncompleteLines"},
      {"given with format 1", "Format=1", "Format=1\r\nIncompleteLines=3", "BACKUP/IncompleteLines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray bad = good;
    bad.replace(c.from, c.to);
    WriteAll(path, bad);
    DeviceBackup b;
    EXPECT_FALSE(LoadBackupFile(path, &b, &error));
    EXPECT_TRUE(error.contains(QLatin1String(c.key))) << error.toStdString();
  }
}

// A device that keeps refusing the burn's begin command: the restore ends with
// a refusal after a few tries, not a time-out after 20 s.
TEST(DeviceBackupAndRestore, RefusedBurnIsARefusal) {
  Box b;
  ASSERT_TRUE(b.link.FindDevice().opened);
  DeviceBackup backup = SampleBackup();
  backup.records.stream.startChannel = 1;
  const Progress refuseAfterGroups{{}, [&](int position) {
                                     if (position == 4) b.device->RefuseNext(9, 1000);
                                   },
                                   {}};
  QString error;
  EXPECT_FALSE(b.jobs.WriteDevice(backup, Always, refuseAfterGroups, nullptr, nullptr, &error));
  EXPECT_EQ(b.jobs.lastFailure(), DeviceJobs::Failure::Refused);
  EXPECT_EQ(error, CmdListJobs::RefusedText(9));
  EXPECT_TRUE(b.device->receivedWithCode(CMD_LIST_WRITE).empty());
}

TEST(DeviceBackupAndRestore, AFailedWriteOrReadEndsWithTheGroupsText) {
  Box b;
  ASSERT_TRUE(b.link.FindDevice().opened);
  DeviceBackup backup = SampleBackup();
  backup.records.stream.startChannel = 1;
  b.device->DropNext(DeviceJobs::kAttempts);   // every attempt of the first write goes unanswered
  QString error;
  EXPECT_FALSE(b.jobs.WriteDevice(backup, Always, {}, nullptr, nullptr, &error));
  EXPECT_EQ(error, config::WriteFailedText(SettingsGroup::Serial, Reply{}));
  EXPECT_EQ(b.jobs.lastFailure(), DeviceJobs::Failure::Communication);
  EXPECT_TRUE(b.device->receivedWithCode(CMD_LIST_BEGIN).empty());
  EXPECT_TRUE(b.device->receivedWithCode(CMD_WRITE_SWITCH).empty());

  b.device->CorruptNext(DeviceJobs::kAttempts);
  DeviceBackup read;
  EXPECT_FALSE(b.jobs.ReadDevice(&read, {}, Always, {}, &error));
  EXPECT_EQ(error, config::ReadFailedText(SettingsGroup::Serial, 4));

  // A cancel (here: once two groups are read) ends the job before its next request.
  bool cancelled = false;
  const Progress cancelAfterTwo{{}, [&](int position) { cancelled = cancelled || position == 2; }, {}};
  EXPECT_FALSE(b.jobs.ReadDevice(&read, {}, [&] { return !cancelled; }, cancelAfterTwo, &error));
  EXPECT_EQ(b.device->receivedWithCode(CMD_READ_SWITCH).size(), 1u);
  EXPECT_TRUE(b.device->receivedWithCode(CMD_GET_DMX_TO_UART).empty());
  EXPECT_TRUE(error.startsWith(QStringLiteral("Stopped"))) << error.toStdString();
  EXPECT_EQ(b.jobs.lastFailure(), DeviceJobs::Failure::Stopped);
}

TEST(SettingsRequests, OnlyMissingOrDamagedAnswersAreTriedAgain) {
  Box b;
  ASSERT_TRUE(b.link.FindDevice().opened);
  config::SettingsRecords records{};
  struct Case {
    std::function<void(vdev::VirtualDevice&)> fault;
    int error;          // of the read
    size_t requests;    // read requests sent
  };
  const Case cases[] = {
      {[](vdev::VirtualDevice& d) { d.CorruptNext(1); }, 0, 2},
      {[](vdev::VirtualDevice& d) { d.DropNext(2); }, 0, 3},
      {[](vdev::VirtualDevice& d) { d.DropNext(3); }, 5, 3},
      {[](vdev::VirtualDevice& d) { d.RefuseNext(5); }, 2, 1},
  };
  for (const Case& c : cases) {
    b.device->ClearFaults();
    const size_t before = b.device->receivedWithCode(CMD_GET_DMX_TO_UART).size();
    c.fault(*b.device);
    EXPECT_EQ(config::ReadGroupRetrying(b.link, SettingsGroup::ByteStream, &records, 3), c.error);
    EXPECT_EQ(b.device->receivedWithCode(CMD_GET_DMX_TO_UART).size() - before, c.requests);
  }
  b.device->RefuseNext(3);
  const size_t writes = b.device->receivedWithCode(CMD_WRITE_MODBUS_MASTER).size();
  EXPECT_EQ(config::WriteGroupRetrying(b.link, SettingsGroup::Modbus, records, 3).status(), 3);
  EXPECT_EQ(b.device->receivedWithCode(CMD_WRITE_MODBUS_MASTER).size() - writes, 1u);
}

}  // namespace
}  // namespace dalvo::commission
