// Backup file: any file either loads completely or is refused with a reason
// and the target left alone; what loads saves and loads back the same.
#include <cstring>

#include "commission/device_backup.h"
#include "fuzz_support.h"

using namespace dalvo;

namespace {

// A text the private-profile reading gives back unchanged after a save.
bool ReadsBackUnchanged(const QString& v) {
  if (v != v.trimmed()) return false;
  return !(v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front());
}

bool SameRecords(const config::SettingsRecords& a, const config::SettingsRecords& b) {
  return std::memcmp(&a.serial, &b.serial, sizeof a.serial) == 0 &&
         std::memcmp(&a.switches, &b.switches, sizeof a.switches) == 0 &&
         std::memcmp(&a.stream, &b.stream, sizeof a.stream) == 0 &&
         a.modbus.slaveAddress == b.modbus.slaveAddress && a.modbus.startRegister == b.modbus.startRegister &&
         a.modbus.registerCount == b.modbus.registerCount && a.modbus.sendMode == b.modbus.sendMode &&
         a.modbus.sendIntervalMs == b.modbus.sendIntervalMs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzz::ScratchPath("backup.ini");
  const QString savedPath = fuzz::ScratchPath("saved.ini");
  fuzz::WriteBytes(path, data, size);

  commission::DeviceBackup backup;
  backup.identity.model = QStringLiteral("untouched");
  QString error;
  if (!commission::LoadBackupFile(path, &backup, &error)) {
    FUZZ_CHECK(!error.isEmpty() && backup.identity.model == QStringLiteral("untouched"));
    return 0;
  }
  // Only files that check completely load; a record may hold any value a device holds.
  bool stable = ReadsBackUnchanged(backup.identity.model) && ReadsBackUnchanged(backup.identity.serial);
  for (const CmdListRow& row : backup.rows)
    for (const QString* v : {&row.command, &row.time, &row.remark}) stable = stable && ReadsBackUnchanged(*v);

  QFile::remove(savedPath);
  FUZZ_CHECK(commission::SaveBackupFile(savedPath, backup, &error));
  commission::DeviceBackup again;
  FUZZ_CHECK(commission::LoadBackupFile(savedPath, &again, &error));
  FUZZ_CHECK(SameRecords(again.records, backup.records));
  FUZZ_CHECK(again.identity.versionRaw == backup.identity.versionRaw);
  if (stable) {
    FUZZ_CHECK(again.identity.model == backup.identity.model && again.identity.serial == backup.identity.serial);
    FUZZ_CHECK(again.rows == backup.rows);
  }
  return 0;
}
