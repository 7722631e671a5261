/*
 * Holds one configuration as a DeviceBackup, with its file path, a modified flag and an open flag.
 * New fills default records. Open and Save go through the backup file functions and change path
 * and flags only on success. Close resets everything. StoreGroup and StoreRows each replace part
 * of the backup, set the modified flag and call onChange when it is set.
 */
#include "commission/config_document.h"

#include <QRegularExpression>

#include "device/device_link.h"

namespace dalvo::commission {

using config::SettingsGroup;

DeviceBackup NewConfiguration(const QString& model, uint16_t versionRaw) {
  DeviceBackup b;
  b.identity.model = model;
  b.identity.versionRaw = versionRaw;
  // Each record is reset to its default-constructed value before fields are assigned, so fields
  // not listed keep those defaults.
  MySerialSetting& s = b.records.serial;
  s = MySerialSetting{};
  s.flags = 0x3E;
  s.dmxChannelMode = 0;
  s.dmxAddress = 0;
  s.baudRate = 115200;
  s.parity = 0;
  s.stopBits = 0;
  s.modbusBaseAddress = 1001;
  s.rs485Address = 1;
  s.dmxRefreshRate = 43;   // the refresh field starts empty; a write of it sends 43
  for (int k = 0; k < 3; ++k) {
    b.records.switches.key[k].keyMode = 0;
    b.records.switches.key[k].onCmdLine = static_cast<uint8_t>(k + 1);
    b.records.switches.key[k].offCmdLine = 0;
  }
  b.records.stream = MyDmxToUart{};   // no head, channels 1..16, checksum 1, start byte 1, auto, 30 ms
  MyModbusMaster& m = b.records.modbus;
  m = MyModbusMaster{};
  m.slaveAddress = 1;
  m.startRegister = 1001;
  m.registerCount = 0;
  m.sendMode = 0;
  m.sendIntervalMs = 50;
  return b;
}

// "V1.2" or "1.2" gives major << 8 | minor, e.g. 0x0102. "0x" followed by one to four hex digits
// is taken as the raw word. A part above 255, such as "1.256", or any other form returns false and
// leaves versionRaw unchanged.
bool ParseFirmwareVersion(const QString& text, uint16_t* versionRaw) {
  const QString t = text.trimmed();
  static const QRegularExpression dotted(QStringLiteral("^[Vv]?(\\d{1,3})\\.(\\d{1,3})$"));
  static const QRegularExpression word(QStringLiteral("^0[xX]([0-9A-Fa-f]{1,4})$"));
  if (const auto m = dotted.match(t); m.hasMatch()) {
    const int major = m.captured(1).toInt(), minor = m.captured(2).toInt();
    if (major > 255 || minor > 255) return false;
    *versionRaw = static_cast<uint16_t>(major << 8 | minor);
    return true;
  }
  if (const auto m = word.match(t); m.hasMatch()) {
    *versionRaw = static_cast<uint16_t>(m.captured(1).toUInt(nullptr, 16));
    return true;
  }
  return false;
}

QString FamilyModelName(const QString& text) {
  const uint8_t index = ModelIndexFromProduct(text.trimmed());
  // Index 0 means the text names no known model, and the result is then an empty string.
  return index == 0 ? QString() : QString::fromLatin1(ModelName(index));
}

void ConfigDocument::New(const QString& model, uint16_t versionRaw) {
  backup_ = NewConfiguration(model, versionRaw);
  path_.clear();
  modified_ = false;
  open_ = true;
}

bool ConfigDocument::Open(const QString& path, QString* error) {
  DeviceBackup loaded;
  // Loaded into a local first, so a failed load keeps the current backup, path and flags.
  if (!LoadBackupFile(path, &loaded, error)) return false;
  backup_ = loaded;
  path_ = path;
  modified_ = false;
  open_ = true;
  return true;
}

bool ConfigDocument::Save(const QString& path, QString* error) {
  // The path and modified flag change only after the file was written.
  if (!SaveBackupFile(path, backup_, error)) return false;
  path_ = path;
  modified_ = false;
  return true;
}

void ConfigDocument::Close() {
  open_ = false;
  modified_ = false;
  path_.clear();
  backup_ = DeviceBackup{};
}

void ConfigDocument::StoreGroup(SettingsGroup group, const config::SettingsRecords& records) {
  config::CopyGroup(group, records, &backup_.records);
  modified_ = true;
  if (onChange) onChange();
}

void ConfigDocument::StoreRows(const CmdListRows& rows) {
  backup_.rows = rows;
  // The byte counts are the list's own (derived from the commands); the file
  // does not keep them, so neither does the configuration.
  for (CmdListRow& row : backup_.rows) row.bytes.clear();
  backup_.incompleteLines.clear();
  modified_ = true;
  if (onChange) onChange();
}

}  // namespace dalvo::commission
