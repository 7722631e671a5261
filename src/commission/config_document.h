#pragma once
// A whole converter's configuration prepared without a converter: the four
// settings records and the 32 command lines for one model and firmware
// version, kept as a backup file. The window edits it in place of a converter
// (file mode); "dalvo-config new" writes the one a new configuration starts
// from. The file is an ordinary backup: restore, verify and --each take it.
#include <QString>
#include <cstdint>
#include <functional>

#include "commission/device_backup.h"
#include "config/config_target.h"

namespace dalvo::commission {

// The configuration a new one starts from: the window's start values of every
// control (the serial record's flags 0x3E, RS485 address 1, DMX address 1,
// 115200 baud, base address 1001, refresh rate 43 as an empty refresh field
// writes it; K1..K3 on lines 1..3; the stream and Modbus master defaults) and
// an empty command list, under model at versionRaw. No serial number.
DeviceBackup NewConfiguration(const QString& model, uint16_t versionRaw);

// "1.5" or "V1.5" (major.minor, each 0..255) or a version word "0x0105";
// false when text is neither.
bool ParseFirmwareVersion(const QString& text, uint16_t* versionRaw);

// The model name of the family for text (letter case ignored), the table's
// spelling; empty when text names no model.
QString FamilyModelName(const QString& text);

class ConfigDocument : public config::ConfigTarget {
 public:
  // A new configuration (untitled, no changes yet); enters file mode.
  void New(const QString& model, uint16_t versionRaw);
  // Opens a backup file; enters file mode. False with *error when the file
  // does not check (the document stays as it was).
  bool Open(const QString& path, QString* error);
  // Saves to path (atomically), which becomes the document's file; clears the
  // changed mark. False with *error (nothing changes).
  bool Save(const QString& path, QString* error);
  // Leaves file mode.
  void Close();

  const QString& path() const { return path_; }   // empty: not saved yet
  bool modified() const { return modified_; }
  const DeviceBackup& backup() const { return backup_; }
  QString model() const { return backup_.identity.model; }

  // Called after each store (the window marks its title).
  std::function<void()> onChange;

  // config::ConfigTarget
  bool fileMode() const override { return open_; }
  uint16_t versionRaw() const override { return backup_.identity.versionRaw; }
  config::SettingsRecords records() const override { return backup_.records; }
  void StoreGroup(config::SettingsGroup group, const config::SettingsRecords& records) override;
  CmdListRows rows() const override { return backup_.rows; }
  // The lines stored are whole as given: lines the file named as incomplete no
  // longer are. The rows' byte counts are not kept (the file has none).
  void StoreRows(const CmdListRows& rows) override;

 private:
  bool open_ = false;
  bool modified_ = false;
  QString path_;
  DeviceBackup backup_;
};

}  // namespace dalvo::commission
