// A configuration prepared without a converter: what a new one holds, the
// document's stores and its file (an ordinary backup file).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "commission/config_document.h"

namespace dalvo::commission {
namespace {

using config::SettingsGroup;

// Compares the raw bytes of two objects of one type, padding included, so two records match only
// when every stored byte matches.
template <class T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Checks the identity fields, the four settings records byte by byte, the command-list rows and
// the incomplete-line list, and reports each mismatch on its own instead of stopping at the first.
void ExpectSameBackup(const DeviceBackup& a, const DeviceBackup& b) {
  EXPECT_EQ(a.identity.model, b.identity.model);
  EXPECT_EQ(a.identity.versionRaw, b.identity.versionRaw);
  EXPECT_TRUE(SameBytes(a.records.serial, b.records.serial));
  EXPECT_TRUE(SameBytes(a.records.switches, b.records.switches));
  EXPECT_TRUE(SameBytes(a.records.stream, b.records.stream));
  EXPECT_TRUE(SameBytes(a.records.modbus, b.records.modbus));
  EXPECT_EQ(a.rows, b.rows);
  EXPECT_EQ(a.incompleteLines, b.incompleteLines);
}

// Pins every start value NewConfiguration sets for a model and version, then saves and reloads the
// result through the backup file functions.
TEST(ConfigDocument, NewConfigurationHoldsTheStartValuesAndSavesAsACheckedBackup) {
  const DeviceBackup b = NewConfiguration(QStringLiteral("Key-Ser"), 0x0104);
  const MySerialSetting& s = b.records.serial;
  EXPECT_EQ(+s.flags, 0x3E);
  EXPECT_EQ(+s.baudRate, 115200u);
  EXPECT_EQ(+s.rs485Address, 1);
  EXPECT_EQ(+s.dmxAddress, 0);
  EXPECT_EQ(+s.modbusBaseAddress, 1001);
  EXPECT_EQ(+s.dmxRefreshRate, 43);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(+b.records.switches.key[k].onCmdLine, k + 1);
    EXPECT_EQ(+b.records.switches.key[k].offCmdLine, 0);
    EXPECT_EQ(+b.records.switches.key[k].keyMode, 0);
  }
  EXPECT_EQ(+b.records.stream.headLength, 0);
  EXPECT_EQ(+b.records.stream.startChannel, 1);
  EXPECT_EQ(+b.records.stream.totalChannels, 16);
  EXPECT_EQ(+b.records.stream.checkMode, 1);
  EXPECT_EQ(+b.records.stream.sendInterval, 30);
  EXPECT_EQ(+b.records.modbus.slaveAddress, 1);
  EXPECT_EQ(+b.records.modbus.startRegister, 1001);
  EXPECT_EQ(+b.records.modbus.sendIntervalMs, 50);
  EXPECT_EQ(b.rows, CmdListRows{});

  // The file passes the backup file's own checks, unchanged.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("new.ini"));
  QString error;
  // The error text is printed only when the save fails, and ASSERT ends the test there, so no load
  // is tried on a file that was never written.
  ASSERT_TRUE(SaveBackupFile(path, b, &error)) << error.toStdString();
  DeviceBackup loaded;
  ASSERT_TRUE(LoadBackupFile(path, &loaded, &error)) << error.toStdString();
  ExpectSameBackup(loaded, b);
}

// An accepted text gives major in the high byte and minor in the low byte: "1.14" gives 0x010E
// because 14 is 0x0E. "1.256" is refused because 256 does not fit a byte, and "0x10000" is refused
// because it does not fit 16 bits.
TEST(ConfigDocument, FirmwareVersionsAndModelNames) {
  struct Case {
    const char* text;
    bool ok;
    uint16_t word;
  };
  const Case cases[] = {{"1.5", true, 0x0105},   {"V1.4", true, 0x0104},   {" 1.14 ", true, 0x010E},
                        {"0x0105", true, 0x0105}, {"0X1a00", true, 0x1A00}, {"1.256", false, 0},
                        {"1", false, 0},          {"1.5.1", false, 0},      {"0x10000", false, 0},
                        {"", false, 0},           {"one.five", false, 0}};
  for (const Case& c : cases) {
    // The word starts at 0xFFFF, and it is compared only for accepted cases.
    uint16_t word = 0xFFFF;
    EXPECT_EQ(ParseFirmwareVersion(QString::fromLatin1(c.text), &word), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(word, c.word) << c.text;
    }
  }
  // A name is matched ignoring case and comes back in its listed spelling, and a name that is not
  // listed, or an empty one, gives an empty string.
  EXPECT_EQ(FamilyModelName(QStringLiteral("lumkey-serton")), QStringLiteral("LumKey-SerTon"));
  EXPECT_EQ(FamilyModelName(QStringLiteral("Lum-Ser")), QStringLiteral("Lum-Ser"));
  EXPECT_EQ(FamilyModelName(QStringLiteral("Lum-Serial")), QString());
  EXPECT_EQ(FamilyModelName(QString()), QString());
}

TEST(ConfigDocument, StoresMarkChangesAndTheFileReopensEqual) {
  ConfigDocument doc;
  EXPECT_FALSE(doc.fileMode());
  int changes = 0;
  // The counter runs from before New, yet only the two stores below are expected to count, so New
  // is checked not to call onChange.
  doc.onChange = [&] { ++changes; };
  doc.New(QStringLiteral("LumKey-SerTonReg"), 0x0105);
  EXPECT_TRUE(doc.fileMode());
  EXPECT_FALSE(doc.modified());
  EXPECT_TRUE(doc.path().isEmpty());

  // A store takes only its own group.
  config::SettingsRecords edited;
  edited.serial.rs485Address = 77;
  edited.modbus.slaveAddress = 9;
  // The edited records change both serial and modbus, but StoreGroup(Modbus) takes only the modbus
  // record, so rs485Address keeps its start value 1.
  doc.StoreGroup(SettingsGroup::Modbus, edited);
  EXPECT_EQ(doc.records().modbus.slaveAddress, 9);
  EXPECT_EQ(doc.records().serial.rs485Address, 1);
  EXPECT_TRUE(doc.modified());
  CmdListRows rows;
  rows[4] = {QStringLiteral("55 AA 01"), QStringLiteral("20"), QStringLiteral("3"), QStringLiteral("fog"), true};
  doc.StoreRows(rows);
  EXPECT_EQ(changes, 2);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("job.ini"));
  QString error;
  ASSERT_TRUE(doc.Save(path, &error)) << error.toStdString();
  EXPECT_FALSE(doc.modified());
  EXPECT_EQ(doc.path(), path);

  ConfigDocument again;
  ASSERT_TRUE(again.Open(path, &error)) << error.toStdString();
  // Comparing the reopened backup with the saved document's backup covers records, rows and
  // incomplete lines in one check.
  ExpectSameBackup(again.backup(), doc.backup());
  EXPECT_EQ(again.rows()[4].remark, QStringLiteral("fog"));

  // A file that does not check leaves the open document as it was.
  const QString bad = dir.filePath(QStringLiteral("bad.ini"));
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A BACKUP section with only a Format key does not pass the file's checks, so Open must fail
  // with a non-empty error.
  f.write("[BACKUP]\nFormat=1\n");
  f.close();
  EXPECT_FALSE(again.Open(bad, &error));
  EXPECT_FALSE(error.isEmpty());
  // After the failed Open, the path and records are still those of the earlier successful Open.
  EXPECT_EQ(again.path(), path);
  EXPECT_EQ(again.records().modbus.slaveAddress, 9);

  again.Close();
  EXPECT_FALSE(again.fileMode());
}

// A line marked incomplete in the file keeps its mark when the file is opened, and any StoreRows,
// even one with unchanged rows, clears the whole list.
TEST(ConfigDocument, StoredLinesAreNoLongerIncomplete) {
  DeviceBackup b = NewConfiguration(QStringLiteral("Lum-Ser"), 0x0105);
  b.incompleteLines = {3};
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("part.ini"));
  QString error;
  ASSERT_TRUE(SaveBackupFile(path, b, &error));
  ConfigDocument doc;
  ASSERT_TRUE(doc.Open(path, &error)) << error.toStdString();
  EXPECT_EQ(doc.backup().incompleteLines, QList<int>{3});
  doc.StoreRows(doc.rows());
  EXPECT_TRUE(doc.backup().incompleteLines.isEmpty());
}

}  // namespace
}  // namespace dalvo::commission
