#pragma once
// The requests of the four settings groups, one place for each: a read (the
// request and the check of its answer) and a write (the request with the
// record). The window's handlers, the whole-device backup and the command line
// all go through these.
#include <QString>
#include <cstdint>
#include <functional>

#include "config/dmx_to_uart.h"
#include "config/modbus_master.h"
#include "config/serial_setting.h"
#include "config/switch_setting.h"

namespace dalvo {

class DeviceLink;
struct Reply;

namespace config {

enum class SettingsGroup : uint8_t { Serial, Switch, ByteStream, Modbus };
constexpr SettingsGroup kAllGroups[] = {SettingsGroup::Serial, SettingsGroup::Switch, SettingsGroup::ByteStream,
                                        SettingsGroup::Modbus};

// Everything the four groups keep on the device.
struct SettingsRecords {
  MySerialSetting serial;
  MySwitchSetting switches;
  MyDmxToUart stream;
  MyModbusMaster modbus;
};

// Reads: error numbers 5..1 as the groups' checks give them, 0 = good (the
// record is then filled). One request, one read attempt, as the window makes it.
int ReadSerialRecord(DeviceLink& link, MySerialSetting* record);
int ReadSwitchRecord(DeviceLink& link, MySwitchSetting* record);
int ReadStreamRecord(DeviceLink& link, MyDmxToUart* record);
int ReadModbusRecord(DeviceLink& link, MyModbusMaster* record);
// The read of one group into its place in records.
int ReadGroup(DeviceLink& link, SettingsGroup group, SettingsRecords* records);

// Writes: the answer to the write (WriteAccepted tells whether it took it).
Reply WriteSerialRecord(DeviceLink& link, const MySerialSetting& record);
Reply WriteSwitchRecord(DeviceLink& link, const MySwitchSetting& record);
Reply WriteStreamRecord(DeviceLink& link, const MyDmxToUart& record);
Reply WriteModbusRecord(DeviceLink& link, const MyModbusMaster& record);
Reply WriteGroup(DeviceLink& link, SettingsGroup group, const SettingsRecords& records);

// The same, made again (up to `attempts` times, 20 ms apart) while no answer
// or a damaged one came; a refusal is not tried again. An answer that comes
// late is taken by the next attempt; writing a record twice leaves it as once. keepGoing (if given) is asked before each attempt; when
// it says no, the last outcome stands (a read: 5 when none was made).
int ReadGroupRetrying(DeviceLink& link, SettingsGroup group, SettingsRecords* records, int attempts,
                      const std::function<bool()>& keepGoing = {});
Reply WriteGroupRetrying(DeviceLink& link, SettingsGroup group, const SettingsRecords& records, int attempts,
                         const std::function<bool()>& keepGoing = {});

// The texts the window shows for a group's read and write.
QString ReadSuccessText(SettingsGroup group);
QString ReadFailedText(SettingsGroup group, int error);
QString WriteSuccessText(SettingsGroup group);
// A write the device did not take (the window leaves its status as it was;
// the command line and the restore say this).
QString WriteFailedText(SettingsGroup group, const Reply& reply);

}  // namespace config
}  // namespace dalvo
