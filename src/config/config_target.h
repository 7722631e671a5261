#pragma once
// The configuration target: where the settings groups, the command list burn
// and read-back and the device field find their data. Normally that is the
// attached converter; while a configuration file is open in the window (file
// mode) it is the file's configuration, held in memory, and nothing goes to a
// converter. The group handlers keep their checks and messages either way.
#include <QString>
#include <cstdint>

#include "cmdlist/list_target.h"
#include "config/settings_exchange.h"

namespace dalvo {

class DeviceLink;

namespace config {

// The command lines' part (ListTarget) and the four settings records.
class ConfigTarget : public ListTarget {
 public:
  virtual SettingsRecords records() const = 0;
  // Takes group's record from records; the other groups stay.
  virtual void StoreGroup(SettingsGroup group, const SettingsRecords& records) = 0;
};

// Copies group's record from `from` into *to.
void CopyGroup(SettingsGroup group, const SettingsRecords& from, SettingsRecords* to);

// A group's read: from the configuration in file mode (always good), else the
// device's read (error numbers as ReadGroup).
int ReadGroupFromTarget(ConfigTarget* target, DeviceLink& link, SettingsGroup group, SettingsRecords* records);

// The version word the window works with: the configuration's in file mode,
// else the device's.
uint16_t TargetVersionRaw(const ConfigTarget* target, const DeviceLink& link);

// The status texts of file mode: a group stored into the configuration; and
// the text of a good read (shown from the configuration in file mode).
QString StoredInConfigurationText(SettingsGroup group);
QString ReadDoneText(const ConfigTarget* target, SettingsGroup group);

}  // namespace config
}  // namespace dalvo
