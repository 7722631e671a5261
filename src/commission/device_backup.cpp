/*
 * Converts a converter's whole configuration between DeviceBackup records and INI text, and the
 * settings of one group between records and a section. A table per settings group gives each key's
 * byte offset and width inside SettingsRecords. ValueText formats from that table, ReadField
 * parses and range-checks against it, and CompareBackups compares by it, so writing, reading and
 * comparing always cover the same keys in the same order. LoadIni refuses unreadable text, text
 * with NULs and repeated sections or keys before any value is looked at. LoadBackupFile then
 * checks the header, every group and all 32 command lines into a local DeviceBackup, which it
 * hands out only when everything passed.
 */
#include "commission/device_backup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <cstddef>
#include <cstring>

#include "cmdlist/cmd_list_file.h"
#include "cmdlist/hex_text.h"
#include "common/atomic_file.h"
#include "common/ini_file.h"
#include "common/visible_text.h"
#include "config/settings_common.h"

namespace dalvo::commission {

using config::SettingsGroup;
using config::SettingsRecords;

namespace {

// One key of a settings section: where its value sits in the records. A
// number may hold any value of its bytes: the file keeps whatever the device
// holds, also values the window's controls never produce (a key mode with
// scene 7, flags with bits 6 and 7), so that a restore writes it back as it was.
struct Field {
  const char* key;
  // Number fields are kept little-endian in the records and written in decimal. Bytes fields are
  // written as blank-separated hex, one pair per byte.
  enum Kind { Number, Bytes } kind;
  std::size_t offset;   // in SettingsRecords
  int size;             // bytes: 1, 2 or 4 for numbers, the count for byte fields
  int shown = 0;        // added to a number for the file (the DMX address is shown from 1)
};

// Offset of a whole record inside SettingsRecords. Adding the offsetof of a member of that record
// gives the field's offset from the start of SettingsRecords, which is what At expects.
#define DALVO_AT(member) offsetof(SettingsRecords, member)

// The tables are built once, as function-local statics. Their order is the order of the keys in a
// written section and the order ReadField checks them in, so the first key reported missing is the
// first one in this list.
const std::vector<Field>& FieldsOf(SettingsGroup group) {
  static const std::vector<Field> serial = {
      {"Flags", Field::Number, DALVO_AT(serial) + offsetof(MySerialSetting, flags), 1},
      {"DmxChannelMode", Field::Number, DALVO_AT(serial) + offsetof(MySerialSetting, dmxChannelMode), 1},
      {"DmxAddress", Field::Number, DALVO_AT(serial) + offsetof(MySerialSetting, dmxAddress), 2, 1},
      {"BaudRate", Field::Number, DALVO_AT(serial) + offsetof(MySerialSetting, baudRate), 4},
      {"Parity", Field::Number, DALVO_AT(serial) + offsetof(MySerialSetting, parity), 1},
      {"StopBits", Field::Number, DALVO_AT(serial) + offsetof(MySerialSetting, stopBits), 1},
      {"ModbusBaseAddress", Field::Number, DALVO_AT(serial) + offsetof(MySerialSetting, modbusBaseAddress), 2},
      {"Rs485Address", Field::Number, DALVO_AT(serial) + offsetof(MySerialSetting, rs485Address), 1},
      {"DmxRefreshRate", Field::Number, DALVO_AT(serial) + offsetof(MySerialSetting, dmxRefreshRate), 1},
      {"Reserved", Field::Bytes, DALVO_AT(serial) + offsetof(MySerialSetting, reserved), 14},
  };
  // The three switch entries sit one after another. Entry k starts at switches + k *
  // sizeof(MySwitchEntry) and takes names k*3 to k*3+2; for example k = 1 gives K2KeyMode,
  // K2OnLine and K2OffLine at the second entry.
  static const std::vector<Field> switches = [] {
    std::vector<Field> f;
    static const char* names[] = {"K1KeyMode", "K1OnLine", "K1OffLine", "K2KeyMode", "K2OnLine",
                                  "K2OffLine", "K3KeyMode", "K3OnLine", "K3OffLine"};
    for (int k = 0; k < 3; ++k) {
      const std::size_t at = DALVO_AT(switches) + static_cast<std::size_t>(k) * sizeof(MySwitchEntry);
      f.push_back({names[k * 3], Field::Number, at + offsetof(MySwitchEntry, keyMode), 1});
      f.push_back({names[k * 3 + 1], Field::Number, at + offsetof(MySwitchEntry, onCmdLine), 1});
      f.push_back({names[k * 3 + 2], Field::Number, at + offsetof(MySwitchEntry, offCmdLine), 1});
    }
    return f;
  }();
  static const std::vector<Field> stream = {
      {"HeadLength", Field::Number, DALVO_AT(stream) + offsetof(MyDmxToUart, headLength), 1},
      {"Head", Field::Bytes, DALVO_AT(stream) + offsetof(MyDmxToUart, head), config::kHeadField},
      {"StartChannel", Field::Number, DALVO_AT(stream) + offsetof(MyDmxToUart, startChannel), 2},
      {"TotalChannels", Field::Number, DALVO_AT(stream) + offsetof(MyDmxToUart, totalChannels), 2},
      {"CheckMode", Field::Number, DALVO_AT(stream) + offsetof(MyDmxToUart, checkMode), 1},
      {"StartByte", Field::Number, DALVO_AT(stream) + offsetof(MyDmxToUart, startByte), 1},
      {"SendMode", Field::Number, DALVO_AT(stream) + offsetof(MyDmxToUart, sendMode), 1},
      {"SendInterval", Field::Number, DALVO_AT(stream) + offsetof(MyDmxToUart, sendInterval), 2},
  };
  static const std::vector<Field> modbus = {
      {"SlaveAddress", Field::Number, DALVO_AT(modbus) + offsetof(MyModbusMaster, slaveAddress), 1},
      {"StartRegister", Field::Number, DALVO_AT(modbus) + offsetof(MyModbusMaster, startRegister), 2},
      {"RegisterCount", Field::Number, DALVO_AT(modbus) + offsetof(MyModbusMaster, registerCount), 1},
      {"SendMode", Field::Number, DALVO_AT(modbus) + offsetof(MyModbusMaster, sendMode), 1},
      {"SendInterval", Field::Number, DALVO_AT(modbus) + offsetof(MyModbusMaster, sendIntervalMs), 2},
  };
  switch (group) {
    case SettingsGroup::Serial: return serial;
    case SettingsGroup::Switch: return switches;
    case SettingsGroup::ByteStream: return stream;
    case SettingsGroup::Modbus: return modbus;
  }
  // Reached only for a value that is none of the four enumerators.
  return serial;
}

#undef DALVO_AT

// A byte pointer offset bytes into the records, in a const and a writable form, so a Field can
// address its bytes without naming the member.
const uint8_t* At(const SettingsRecords& r, std::size_t offset) {
  return reinterpret_cast<const uint8_t*>(&r) + offset;
}
uint8_t* At(SettingsRecords& r, std::size_t offset) { return reinterpret_cast<uint8_t*>(&r) + offset; }

uint32_t NumberOf(const SettingsRecords& r, const Field& f) {
  uint32_t v = 0;   // little-endian, as the records are kept
  // Builds the number from the highest byte down. For example, the four stored bytes 00 C2 01 00
  // give 0x00, then 0x01, then 0x1C2, then 0x1C200, which is 115200.
  for (int i = f.size - 1; i >= 0; --i) v = v << 8 | At(r, f.offset)[i];
  return v;
}

QString ValueText(const SettingsRecords& r, const Field& f) {
  // The text of the hex bytes, with its leading and trailing blanks removed.
  if (f.kind == Field::Bytes) return FormatHexBytes(At(r, f.offset), f.size).trimmed();
  // The sum is done in 64 bits, so that adding shown to a 4-byte value cannot wrap. For example, a
  // DmxAddress stored as 0 is written as 1.
  return QString::number(static_cast<uint64_t>(NumberOf(r, f)) + static_cast<uint64_t>(f.shown));
}

QString KeyName(const QString& section, const QString& key) { return section + u'/' + key; }

// Fails with *error naming SECTION/Key. A byte field is written into *r one byte at a time, so a
// bad byte can leave earlier bytes changed. Callers therefore pass a copy.
bool ReadField(const IniFile& ini, const QString& section, const Field& f, SettingsRecords* r, QString* error) {
  const QString key = QString::fromLatin1(f.key);
  const QString name = KeyName(section, key);
  if (!ini.Has(section, key)) {
    *error = QCoreApplication::translate("Backup", "%1 is missing.").arg(name);
    return false;
  }
  const QString text = ini.Get(section, key);
  if (f.kind == Field::Bytes) {
    // Runs of spaces between bytes are accepted, but the number of bytes must equal the field's
    // size exactly.
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != f.size) {
      *error = QCoreApplication::translate("Backup", "%1 must hold %2 bytes in hex (\"00 1F ...\"), it holds %3.").arg(name).arg(f.size).arg(parts.size());
      return false;
    }
    for (int i = 0; i < f.size; ++i) {
      bool ok = false;
      const uint v = parts[i].toUInt(&ok, 16);
      // At most two hex digits are allowed per byte. For example, "1FF" is refused rather than
      // stored as FF, and so is "0FF".
      if (!ok || parts[i].size() > 2) {
        *error = QCoreApplication::translate("Backup", "%1: \"%2\" is not a byte in hex.").arg(name, VisibleText(parts[i]));
        return false;
      }
      At(*r, f.offset)[i] = static_cast<uint8_t>(v);
    }
    return true;
  }
  uint64_t v = 0;
  // The text must pass config::ReadPlainDecimal before its range is checked.
  if (!config::ReadPlainDecimal(text, &v)) {
    *error = QCoreApplication::translate("Backup", "%1: \"%2\" is not a number.").arg(name, VisibleText(text));
    return false;
  }
  const uint64_t lo = static_cast<uint64_t>(f.shown);
  // The allowed range is the field's raw range moved up by shown. For example, DmxAddress (2
  // bytes, shown 1) takes 1 to 65536, and a 4-byte field takes 0 to 4294967295, with the shift
  // done in 64 bits.
  const uint64_t hi = (uint64_t{1} << (8 * f.size)) - 1 + static_cast<uint64_t>(f.shown);
  if (v < lo || v > hi) {
    *error = QCoreApplication::translate("Backup", "%1: %2 is out of range (%3 to %4).").arg(name).arg(v).arg(lo).arg(hi);
    return false;
  }
  v -= static_cast<uint64_t>(f.shown);
  // Stores the value back little-endian, the inverse of NumberOf. For example, DmxAddress 65536
  // becomes 65535 and is stored as FF FF.
  for (int i = 0; i < f.size; ++i) At(*r, f.offset)[i] = static_cast<uint8_t>(v >> (8 * i));
  return true;
}

const QString kBackupSection = QStringLiteral("BACKUP");

// Names only the file name, not the whole path, in front of the reason.
QString FileError(const QString& path, const QString& reason) {
  return QCoreApplication::translate("Backup", "The file %1 cannot be used: %2").arg(VisibleText(QFileInfo(path).fileName()), reason);
}

bool SaveIni(const QString& path, const IniFile& ini, QString* error) {
  // UTF-8 with a byte order mark: device strings and remarks may hold any character.
  QString reason;
  // The three bytes are the UTF-8 byte order mark, placed before the text. The file is written
  // through WriteFileAtomically, and the reason it gives is passed on in the message.
  if (WriteFileAtomically(path, QByteArray("\xEF\xBB\xBF") + ini.ToText().toUtf8(), &reason)) return true;
  if (error) *error = QCoreApplication::translate("Backup", "The file %1 cannot be written: %2").arg(VisibleText(path), reason);
  return false;
}

// Reads the file and refuses one that holds a section or a key twice: the
// file is checked as a whole, and the reader would take only the first.
bool LoadIni(const QString& path, FileKind kind, IniFile* ini, QString* error) {
  bool readable = false;
  QString reason;
  *ini = IniFile::Load(path, &readable, kind, &reason);
  if (!readable) {
    if (error) *error = reason;
    return false;
  }
  // Text in an encoding the reader does not know (UTF-16 without its byte
  // order mark) reads as characters with NULs between them: say so, rather
  // than what those characters happen to look like.
  if (ini->ToText().contains(QChar(0))) {
    if (error)
      *error = FileError(path, QCoreApplication::translate("Backup", "it is not text in an encoding this program reads "
                                                                     "(UTF-8, the ANSI code page, or UTF-16 with a "
                                                                     "byte order mark)."));
    return false;
  }
  if (const auto twice = ini->FindDuplicate()) {
    // An empty key means a section header was repeated, which is shown as "[SECTION]". Otherwise
    // the message shows SECTION/Key, with the lines of both occurrences.
    const QString what = twice->key.isEmpty() ? u'[' + twice->section + u']' : KeyName(twice->section, twice->key);
    if (error)
      *error = FileError(path, QCoreApplication::translate("Backup", "%1 is given twice (lines %2 and %3): the file "
                                                                     "must hold one value for each key.")
                                   .arg(VisibleText(what))
                                   .arg(twice->firstLine)
                                   .arg(twice->repeatLine));
    return false;
  }
  return true;
}

}  // namespace

// Each group needs its own section name, because a backup file holds all four groups side by side.
QString GroupSection(SettingsGroup group) {
  switch (group) {
    case SettingsGroup::Serial: return QStringLiteral("SERIAL");
    case SettingsGroup::Switch: return QStringLiteral("SWITCH");
    case SettingsGroup::ByteStream: return QStringLiteral("BYTE_STREAM");
    case SettingsGroup::Modbus: return QStringLiteral("MODBUS_MASTER");
  }
  return {};
}

QString GroupCommandName(SettingsGroup group) {
  switch (group) {
    case SettingsGroup::Serial: return QStringLiteral("serial");
    case SettingsGroup::Switch: return QStringLiteral("switch");
    case SettingsGroup::ByteStream: return QStringLiteral("stream");
    case SettingsGroup::Modbus: return QStringLiteral("modbus");
  }
  return {};
}

// Matches case-insensitively, so "Stream" and "STREAM" both give ByteStream. On false, *group is
// left unchanged.
bool GroupFromCommandName(const QString& name, SettingsGroup* group) {
  for (SettingsGroup g : config::kAllGroups) {
    if (name.compare(GroupCommandName(g), Qt::CaseInsensitive) == 0) {
      *group = g;
      return true;
    }
  }
  return false;
}

QString VersionWordText(uint16_t versionRaw) {
  // Pads to four uppercase hex digits after a lowercase "0x". For example, 0x00AB gives "0x00AB"
  // and 0x0105 gives "0x0105", which is the form LoadBackupFile requires.
  return QStringLiteral("0x") + QStringLiteral("%1").arg(versionRaw, 4, 16, QLatin1Char('0')).toUpper();
}

QList<QPair<QString, QString>> GroupValues(SettingsGroup group, const SettingsRecords& records) {
  QList<QPair<QString, QString>> values;
  // The values are the same text that ValueText gives CompareBackups, so what a file shows is what
  // gets compared.
  for (const Field& f : FieldsOf(group)) values.append({QString::fromLatin1(f.key), ValueText(records, f)});
  return values;
}

void WriteGroupSection(IniFile& ini, SettingsGroup group, const SettingsRecords& records) {
  const QString section = GroupSection(group);
  for (const auto& [key, value] : GroupValues(group, records)) ini.Set(section, key, value);
}

bool ReadGroupSection(const IniFile& ini, SettingsGroup group, SettingsRecords* records, QString* error) {
  // Works on a copy, so that a refusal partway through a section leaves *records exactly as it
  // was.
  SettingsRecords r = *records;
  QString reason;
  for (const Field& f : FieldsOf(group)) {
    if (!ReadField(ini, GroupSection(group), f, &r, &reason)) {
      if (error) *error = reason;
      return false;
    }
  }
  *records = r;
  return true;
}

bool SaveBackupFile(const QString& path, const DeviceBackup& backup, QString* error) {
  IniFile ini;
  // A backup with incomplete lines is written as format 2 and is the only kind that gets
  // IncompleteLines. This matches the loader, which refuses that key under format 1 and refuses
  // format 2 without it.
  const bool incomplete = !backup.incompleteLines.isEmpty();
  ini.Set(kBackupSection, QStringLiteral("Format"),
          QString::number(incomplete ? kIncompleteBackupFormatVersion : kBackupFormatVersion));
  ini.Set(kBackupSection, QStringLiteral("Model"), backup.identity.model);
  ini.Set(kBackupSection, QStringLiteral("Version"), VersionWordText(backup.identity.versionRaw));
  ini.Set(kBackupSection, QStringLiteral("Serial"), backup.identity.serial);
  // The time of writing, in UTC and ISO form. Loading does not read it.
  ini.Set(kBackupSection, QStringLiteral("Saved"),
          QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  if (incomplete) ini.Set(kBackupSection, IncompleteLinesKey(), LineNumbersValue(backup.incompleteLines));
  // The group sections are written in kAllGroups order, followed by the command list section.
  for (SettingsGroup g : config::kAllGroups) WriteGroupSection(ini, g, backup.records);
  WriteCmdListSection(ini, backup.rows);
  return SaveIni(path, ini, error);
}

// The checks run in this order: file readable, header format, incomplete lines, identity keys, the
// four groups, then every key of all 32 lines and their command texts. The first failure refuses
// the whole file.
bool LoadBackupFile(const QString& path, DeviceBackup* backup, QString* error) {
  IniFile ini;
  if (!LoadIni(path, FileKind::Backup, &ini, error)) return false;
  auto refuse = [&](const QString& reason) {
    if (error) *error = FileError(path, reason);
    return false;
  };
  const QString formatKey = KeyName(kBackupSection, QStringLiteral("Format"));
  if (!ini.Has(kBackupSection, QStringLiteral("Format")))
    return refuse(QCoreApplication::translate("Backup", "%1 is missing: this is not a device backup file.").arg(formatKey));
  const QString format = ini.Get(kBackupSection, QStringLiteral("Format"));
  // Trimmed, so "1 " counts as format 1.
  const bool incomplete = format.trimmed() == QString::number(kIncompleteBackupFormatVersion);
  if (format.trimmed() != QString::number(kBackupFormatVersion) && !incomplete)
    return refuse(QCoreApplication::translate("Backup", "%1: format version \"%2\" is not known to this program (it reads versions %3 and %4).")
                      .arg(formatKey, VisibleText(format))
                      .arg(kBackupFormatVersion)
                      .arg(kIncompleteBackupFormatVersion));

  DeviceBackup b;
  // Format 2 names the lines that came back only in part: 1..32, ascending.
  const QString incompleteKey = KeyName(kBackupSection, QStringLiteral("IncompleteLines"));
  if (incomplete) {
    const QString text = ini.Get(kBackupSection, QStringLiteral("IncompleteLines"));
    // Format 2 without any line named is refused, because that format exists only to name such
    // lines.
    if (!ParseLineNumbers(text, &b.incompleteLines) || b.incompleteLines.isEmpty())
      return refuse(QCoreApplication::translate("Backup", "%1: \"%2\" is not a list of command line numbers (1 to 32, ascending, separated by \",\").")
                        .arg(incompleteKey, VisibleText(text)));
  } else if (ini.Has(kBackupSection, QStringLiteral("IncompleteLines"))) {
    return refuse(QCoreApplication::translate("Backup", "%1 is given, but the format version is not %2.")
                      .arg(incompleteKey)
                      .arg(kIncompleteBackupFormatVersion));
  }
  for (const char* key : {"Model", "Version", "Serial"}) {
    if (!ini.Has(kBackupSection, QString::fromLatin1(key)))
      return refuse(QCoreApplication::translate("Backup", "%1 is missing.").arg(KeyName(kBackupSection, QString::fromLatin1(key))));
  }
  b.identity.model = ini.Get(kBackupSection, QStringLiteral("Model"));
  b.identity.serial = ini.Get(kBackupSection, QStringLiteral("Serial"));
  bool ok = false;
  const QString version = ini.Get(kBackupSection, QStringLiteral("Version"));
  // The "0x" prefix is required, in either letter case. Without it, ok stays false and the value
  // is refused. Values such as "0x10000" pass toUInt but fail the bound.
  const uint v = version.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? version.mid(2).toUInt(&ok, 16) : 0;
  if (!ok || v > 0xFFFF)
    return refuse(QCoreApplication::translate("Backup", "%1: \"%2\" is not a version word (0x0000 to 0xFFFF).")
                      .arg(KeyName(kBackupSection, QStringLiteral("Version")), VisibleText(version)));
  b.identity.versionRaw = static_cast<uint16_t>(v);

  QString reason;
  for (SettingsGroup g : config::kAllGroups) {
    // The reason already names SECTION/Key; refuse puts the file name in front of it.
    if (!ReadGroupSection(ini, g, &b.records, &reason)) return refuse(reason);
  }
  const QString list = CmdListSection();
  // Each line must have all four keys. Check must be exactly 0 or 1 after trimming, the command
  // text must fit the list, and the time must be empty or a decimal up to 65535. The Note key only
  // has to be present.
  for (int n = 1; n <= kCmdLineCount; ++n) {
    for (const char* name : {"CmdLine", "Check", "CmdTime", "Note"}) {
      const QString key = QString::fromLatin1(name) + QString::number(n);
      if (!ini.Has(list, key)) return refuse(QCoreApplication::translate("Backup", "%1 is missing.").arg(KeyName(list, key)));
    }
    const QString check = ini.Get(list, QStringLiteral("Check%1").arg(n)).trimmed();
    if (check != QLatin1String("0") && check != QLatin1String("1"))
      return refuse(QCoreApplication::translate("Backup", "%1: \"%2\" must be 0 or 1.").arg(KeyName(list, QStringLiteral("Check%1").arg(n)), VisibleText(check)));
    // The list's room for a command text: a longer one would be cut on reading.
    // (A longer remark is cut as a list file's is: it never reaches the device,
    // and the window's remarks have no limit, so a backup may hold one.)
    const QString cmdKey = QStringLiteral("CmdLine%1").arg(n);
    const qsizetype length = ini.Get(list, cmdKey).size();
    if (length > kCmdTextMaxChars)
      return refuse(QCoreApplication::translate("Backup", "%1 holds %2 characters; the command list takes at most %3.")
                        .arg(KeyName(list, cmdKey))
                        .arg(length)
                        .arg(kCmdTextMaxChars));
    const QString time = ini.Get(list, QStringLiteral("CmdTime%1").arg(n));
    if (!time.trimmed().isEmpty() && !config::IsDecimalInRange(time, 65535))
      return refuse(QCoreApplication::translate("Backup", "%1: \"%2\" is not a time of 0 to 65535 ms.")
                        .arg(KeyName(list, QStringLiteral("CmdTime%1").arg(n)), VisibleText(time)));
  }
  // The rows are read only after every key of every line has been checked.
  b.rows = ReadCmdListSection(ini);
  // Command texts: they must read as commands in the larger command area; the
  // restore checks them again against the device's own limit.
  for (int i = 0; i < kCmdLineCount; ++i) {
    CmdLineRecord record;
    // The text is packed into a scratch record against the full command area, only to see whether
    // it reads as commands; the record is then dropped. Line breaks in the message are replaced by
    // spaces so the reason stays on one line.
    const HexOutcome r = PackCommandText(b.rows[static_cast<size_t>(i)].command, record.cmdCount, record.area(),
                                         kCmdAreaSize, 255);
    if (!r.ok())
      return refuse(QCoreApplication::translate("Backup", "%1: %2").arg(KeyName(list, QStringLiteral("CmdLine%1").arg(i + 1)),
                                     QString(r.message).replace(QLatin1String("\r\n"), QLatin1String(" "))));
  }
  *backup = b;
  return true;
}

// The file holds only that group's section, with no BACKUP header.
bool SaveGroupFile(const QString& path, SettingsGroup group, const SettingsRecords& records, QString* error) {
  IniFile ini;
  WriteGroupSection(ini, group, records);
  return SaveIni(path, ini, error);
}

// Only the group's section is read, so any file that holds it is accepted, a whole backup file
// included. On a refusal, *records is left unchanged.
bool LoadGroupFile(const QString& path, SettingsGroup group, SettingsRecords* records, QString* error) {
  IniFile ini;
  if (!LoadIni(path, FileKind::SettingsGroup, &ini, error)) return false;
  QString reason;
  if (!ReadGroupSection(ini, group, records, &reason)) {
    if (error) *error = FileError(path, reason);
    return false;
  }
  return true;
}

QString UnverifiedLinesText(const QList<int>& lines) {
  return QCoreApplication::translate("Backup",
                                     "CMD_LIST: %1 could not be read back whole (the device sent only "
                                     "part of them), so they were not verified.")
      .arg(CommandLinesText(lines));
}

// Compares the text each side would write. The groups come first, key by key, then the lines'
// commands, check marks and times, each trimmed. Identity and remarks are not compared.
QStringList CompareBackups(const DeviceBackup& expected, const DeviceBackup& actual) {
  QStringList differences;
  for (SettingsGroup g : config::kAllGroups) {
    const QString section = GroupSection(g);
    for (const Field& f : FieldsOf(g)) {
      const QString want = ValueText(expected.records, f);
      const QString got = ValueText(actual.records, f);
      if (want != got)
        differences << QCoreApplication::translate("Backup", "%1: file %2, device %3").arg(KeyName(section, QString::fromLatin1(f.key)), want, got);
    }
  }
  const QString list = CmdListSection();
  for (int n = 1; n <= kCmdLineCount; ++n) {
    if (actual.incompleteLines.contains(n)) continue;   // only part of it to compare with
    const CmdListRow& want = expected.rows[static_cast<size_t>(n - 1)];
    const CmdListRow& got = actual.rows[static_cast<size_t>(n - 1)];
    auto differ = [&](const QString& key, const QString& a, const QString& b) {
      if (a != b) differences << QCoreApplication::translate("Backup", "%1: file \"%2\", device \"%3\"").arg(KeyName(list, key + QString::number(n)), VisibleText(a), VisibleText(b));
    };
    differ(QStringLiteral("CmdLine"), want.command.trimmed(), got.command.trimmed());
    differ(QStringLiteral("Check"), want.checked ? QStringLiteral("1") : QStringLiteral("0"),
           got.checked ? QStringLiteral("1") : QStringLiteral("0"));
    differ(QStringLiteral("CmdTime"), want.time.trimmed(), got.time.trimmed());
  }
  return differences;
}

}  // namespace dalvo::commission
