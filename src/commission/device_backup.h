#pragma once
// The whole-device backup file: everything the tool can read from a converter
// (the four settings records, the 32 command lines with their remarks) and the
// identity it came from, as an INI text in UTF-8 with a byte order mark.
//
//   [BACKUP]          Format=1, Model, Version (e.g. 0x0105), Serial, Saved;
//                     a backup with incomplete lines is Format=2 and names
//                     them: IncompleteLines=3,7
//   [SERIAL]          one key per field of the serial and general record
//   [SWITCH]          K1KeyMode, K1OnLine, K1OffLine, ... K3OffLine
//   [BYTE_STREAM]     one key per field of the DMX-to-serial stream record
//   [MODBUS_MASTER]   one key per field of the Modbus master record
//   [CMD_LIST]        the keys of a command list file (CmdLine1, Check1, ...)
//
// Numbers are decimal; byte fields (reserved bytes, the sync head) are hex
// bytes separated by blanks and keep every byte of the record, so a restore
// writes back exactly what was read. The [CMD_LIST] section is the one of a
// command list file: the window's "Import" opens a backup as a list.
//
// A file is read completely and checked before anything uses it: a missing
// key, a value that is no number or does not fit its bytes, a byte field of the
// wrong size or an unknown format version refuses the whole file, with a
// message that names the section and key.
//
// Incomplete lines: a device may send back only part of a command line (the
// first 32 bytes of a 52-byte command area). Such a line holds in the file
// only the commands that came back whole, and the file says which lines they
// are; an older program refuses such a file for its format version, and a
// restore refuses it unless forced.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "cmdlist/cmd_list.h"
#include "config/settings_exchange.h"

namespace dalvo {

class IniFile;

namespace commission {

constexpr int kBackupFormatVersion = 1;
constexpr int kIncompleteBackupFormatVersion = 2;

struct BackupIdentity {
  QString model;           // the device's product string
  uint16_t versionRaw = 0; // the version word (major << 8 | minor)
  QString serial;
};

struct DeviceBackup {
  BackupIdentity identity;
  config::SettingsRecords records;
  CmdListRows rows;        // the command lines as the list shows them, with remarks
  QList<int> incompleteLines;   // lines (1..32) that came back only in part, ascending
};

// Name of a group's section ("SERIAL", "SWITCH", "BYTE_STREAM", "MODBUS_MASTER")
// and the name the command line uses ("serial", "switch", "stream", "modbus").
QString GroupSection(config::SettingsGroup group);
QString GroupCommandName(config::SettingsGroup group);
bool GroupFromCommandName(const QString& name, config::SettingsGroup* group);

// A group's record as its keys and values (in file order, values as written).
QList<QPair<QString, QString>> GroupValues(config::SettingsGroup group, const config::SettingsRecords& records);

// Writes / reads one group's section. ReadGroupSection checks every key and
// refuses (false, *error names the key) without touching *records.
void WriteGroupSection(IniFile& ini, config::SettingsGroup group, const config::SettingsRecords& records);
bool ReadGroupSection(const IniFile& ini, config::SettingsGroup group, config::SettingsRecords* records,
                      QString* error);

// The whole file. Save writes atomically; Load refuses a file that does not
// check completely (and leaves *backup as it was).
bool SaveBackupFile(const QString& path, const DeviceBackup& backup, QString* error);
bool LoadBackupFile(const QString& path, DeviceBackup* backup, QString* error);

// A file with the sections of one settings group (what "read GROUP" writes and
// "write GROUP FILE" takes); a whole backup file serves too.
bool SaveGroupFile(const QString& path, config::SettingsGroup group, const config::SettingsRecords& records,
                   QString* error);
bool LoadGroupFile(const QString& path, config::SettingsGroup group, config::SettingsRecords* records,
                   QString* error);

// The differences between what a backup holds and what a device gave back,
// key by key: "SERIAL/BaudRate: file 115200, device 9600". Empty when equal.
// The Modbus record's reserved byte is not compared: the write sends it as 0.
// Lines that came back from the device only in part (actual.incompleteLines)
// are not compared.
QStringList CompareBackups(const DeviceBackup& expected, const DeviceBackup& actual);
// What a verify says of the lines it could not read back whole.
QString UnverifiedLinesText(const QList<int>& lines);

// The version word as the file writes it ("0x0105") and reads it.
QString VersionWordText(uint16_t versionRaw);

}  // namespace commission
}  // namespace dalvo
