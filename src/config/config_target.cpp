/*
 * Lets the settings-group handlers work the same way whether the target is a converter or an open
 * configuration. Each helper checks file mode, then either goes to the device link or uses the
 * target's in-memory records. The status texts name the group by its translated title.
 */
#include "config/config_target.h"

#include <QCoreApplication>

#include "device/device_link.h"

namespace dalvo::config {

namespace {
// Gives the translated title of each group for use inside the status texts; a value outside the
// enum yields an empty string.
QString GroupTitle(SettingsGroup group) {
  switch (group) {
    case SettingsGroup::Serial: return QCoreApplication::translate("ConfigTarget", "Serial and general settings");
    case SettingsGroup::Switch: return QCoreApplication::translate("ConfigTarget", "Switch input settings");
    case SettingsGroup::ByteStream: return QCoreApplication::translate("ConfigTarget", "DMX to serial stream settings");
    case SettingsGroup::Modbus: return QCoreApplication::translate("ConfigTarget", "Modbus RTU master settings");
  }
  return {};
}
}  // namespace

void CopyGroup(SettingsGroup group, const SettingsRecords& from, SettingsRecords* to) {
  switch (group) {
    case SettingsGroup::Serial: to->serial = from.serial; break;
    case SettingsGroup::Switch: to->switches = from.switches; break;
    case SettingsGroup::ByteStream: to->stream = from.stream; break;
    case SettingsGroup::Modbus: to->modbus = from.modbus; break;
  }
}

int ReadGroupFromTarget(ConfigTarget* target, DeviceLink& link, SettingsGroup group, SettingsRecords* records) {
  // In file mode nothing is sent: the group's record is copied from the target's records and 0 is
  // returned, the code of a good read.
  if (!dalvo::InFileMode(target)) return ReadGroup(link, group, records);
  CopyGroup(group, target->records(), records);
  return 0;
}

QString StoredInConfigurationText(SettingsGroup group) {
  return QCoreApplication::translate("ConfigTarget", "%1 stored in the configuration (not sent to a converter).")
      .arg(GroupTitle(group));
}

QString ReadDoneText(const ConfigTarget* target, SettingsGroup group) {
  if (!dalvo::InFileMode(target)) return ReadSuccessText(group);
  return QCoreApplication::translate("ConfigTarget", "%1 shown from the configuration.").arg(GroupTitle(group));
}

uint16_t TargetVersionRaw(const ConfigTarget* target, const DeviceLink& link) {
  return dalvo::InFileMode(target) ? target->versionRaw() : link.firmwareVersionRaw();
}

}  // namespace dalvo::config
