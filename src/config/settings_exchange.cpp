/*
 * Maps each of the four settings groups to its read and write request on a DeviceLink, and
 * dispatches by SettingsGroup into the matching member of one SettingsRecords. A read sends the
 * group's read command with an empty payload and hands the Reply to the group's answer check,
 * which fills the record only on 0. A write sends the group's write payload and returns the Reply
 * unjudged, for WriteAccepted or WriteFailedText. The retrying forms repeat a request, pausing 20
 * ms through the link's pacing between attempts and asking keepGoing before each one. The text
 * functions give the window's status lines, each in its group's translation context.
 */
#include "config/settings_exchange.h"

#include <QCoreApplication>

#include "config/settings_common.h"
#include "device/device_link.h"
#include "common/pacing.h"
#include "device/frame.h"

namespace dalvo::config {

int ReadSerialRecord(DeviceLink& link, MySerialSetting* record) {
  // Each read sends an empty payload; the group's check gives the error number and fills *record
  // only when that is 0.
  return CheckSerialAnswer(link.Request(CMD_READ_SERIAL, {}, 1), record);
}
int ReadSwitchRecord(DeviceLink& link, MySwitchSetting* record) {
  return CheckSwitchAnswer(link.Request(CMD_READ_SWITCH, {}, 1), record);
}
int ReadStreamRecord(DeviceLink& link, MyDmxToUart* record) {
  return CheckDmxToUartAnswer(link.Request(CMD_GET_DMX_TO_UART, {}, 1), record);
}
int ReadModbusRecord(DeviceLink& link, MyModbusMaster* record) {
  return CheckModbusAnswer(link.Request(CMD_READ_MODBUS_MASTER, {}, 1), record);
}

int ReadGroup(DeviceLink& link, SettingsGroup group, SettingsRecords* records) {
  switch (group) {
    case SettingsGroup::Serial: return ReadSerialRecord(link, &records->serial);
    case SettingsGroup::Switch: return ReadSwitchRecord(link, &records->switches);
    case SettingsGroup::ByteStream: return ReadStreamRecord(link, &records->stream);
    case SettingsGroup::Modbus: return ReadModbusRecord(link, &records->modbus);
  }
  // Reached only for a value outside the four enumerators; it reports 5, the number used for no
  // complete report.
  return 5;
}

Reply WriteSerialRecord(DeviceLink& link, const MySerialSetting& record) {
  return link.Request(CMD_WRITE_SERIAL, SerialWritePayload(record), 1);
}
Reply WriteSwitchRecord(DeviceLink& link, const MySwitchSetting& record) {
  return link.Request(CMD_WRITE_SWITCH, SwitchWritePayload(record), 1);
}
Reply WriteStreamRecord(DeviceLink& link, const MyDmxToUart& record) {
  return link.Request(CMD_SET_DMX_TO_UART, DmxToUartWritePayload(record), 1);
}
Reply WriteModbusRecord(DeviceLink& link, const MyModbusMaster& record) {
  return link.Request(CMD_WRITE_MODBUS_MASTER, ModbusWritePayload(record), 1);
}

Reply WriteGroup(DeviceLink& link, SettingsGroup group, const SettingsRecords& records) {
  switch (group) {
    case SettingsGroup::Serial: return WriteSerialRecord(link, records.serial);
    case SettingsGroup::Switch: return WriteSwitchRecord(link, records.switches);
    case SettingsGroup::ByteStream: return WriteStreamRecord(link, records.stream);
    case SettingsGroup::Modbus: return WriteModbusRecord(link, records.modbus);
  }
  // An unknown group sends nothing and returns a default Reply.
  return {};
}

namespace {
constexpr int kRetryPauseMs = 20;
}  // namespace

int ReadGroupRetrying(DeviceLink& link, SettingsGroup group, SettingsRecords* records, int attempts,
                      const std::function<bool()>& keepGoing) {
  // Starting at 5 makes the loop run whenever attempts is positive, and leaves 5 when attempts is
  // 0 or keepGoing stops the first attempt.
  int error = 5;
  // Only a missing or damaged answer is tried again: a refusal (2) or a record
  // of another size (1) would come again.
  for (int attempt = 0; attempt < attempts && error >= 3; ++attempt) {
    // keepGoing is asked before every attempt, the first one included; stopping keeps the error of
    // the last attempt made.
    if (keepGoing && !keepGoing()) break;
    // The pause falls only between attempts, so three attempts cost two 20 ms pauses.
    if (attempt > 0) link.pacing().Pause(kRetryPauseMs);
    error = ReadGroup(link, group, records);
  }
  return error;
}

Reply WriteGroupRetrying(DeviceLink& link, SettingsGroup group, const SettingsRecords& records, int attempts,
                         const std::function<bool()>& keepGoing) {
  Reply reply;
  // The loop ends at the first valid answer, whatever its status; a refusal is a valid answer, so
  // it is not sent again, and WriteAccepted alone tells whether the device took the record.
  for (int attempt = 0; attempt < attempts && !reply.valid(); ++attempt) {
    if (keepGoing && !keepGoing()) break;
    if (attempt > 0) link.pacing().Pause(kRetryPauseMs);
    reply = WriteGroup(link, group, records);
  }
  return reply;
}

// The texts keep the translation contexts of the groups' window handlers.
QString ReadSuccessText(SettingsGroup group) {
  // Each group's success text comes from its own window handler's context, so existing
  // translations still match.
  switch (group) {
    case SettingsGroup::Serial:
      return QCoreApplication::translate("dalvo::SerialSettingsUi", "Successfully read serial port parameters!");
    case SettingsGroup::Switch:
      return QCoreApplication::translate("dalvo::SwitchSettingsUi", "Read switch parameters successfully!");
    case SettingsGroup::ByteStream:
      return QCoreApplication::translate("dalvo::ByteStreamUi", "Read DMX to serial stream parameters successfully!");
    case SettingsGroup::Modbus:
      return QCoreApplication::translate("dalvo::ModbusMasterUi",
                                         "Read Modbus RTU master mode parameters successfully！");
  }
  return {};
}

// error is the number ReadGroup or the group's check gave, shown after "Err=".
QString ReadFailedText(SettingsGroup group, int error) {
  switch (group) {
    case SettingsGroup::Serial:
      return QCoreApplication::translate("dalvo::SerialSettingsUi", "Failed to read serial port parameters!Err=%1")
          .arg(error);
    case SettingsGroup::Switch:
      return QCoreApplication::translate("dalvo::SwitchSettingsUi", "Failed to read switch parameters!Err=%1")
          .arg(error);
    case SettingsGroup::ByteStream:
      return QCoreApplication::translate("dalvo::ByteStreamUi",
                                         "Failed to read DMX to serial stream parameters!Err=%1")
          .arg(error);
    case SettingsGroup::Modbus:
      return QCoreApplication::translate("dalvo::ModbusMasterUi",
                                         "Failed to read Modbus RTU master mode parameters！Err=%1")
          .arg(error);
  }
  return {};
}

QString WriteSuccessText(SettingsGroup group) {
  switch (group) {
    case SettingsGroup::Serial:
      return QCoreApplication::translate("dalvo::SerialSettingsUi", "Successfully set serial port parameters!");
    case SettingsGroup::Switch:
      return QCoreApplication::translate("dalvo::SwitchSettingsUi", "Setting switch parameters successfully!");
    case SettingsGroup::ByteStream:
      return QCoreApplication::translate("dalvo::ByteStreamUi", "Successfully set DMX to serial stream parameters!");
    case SettingsGroup::Modbus:
      // This text uses the "ModbusMaster" context, the same as ModbusWriteResultText's success
      // text, so one translation serves both.
      return QCoreApplication::translate("ModbusMaster", "Successfully set Modbus RTU master mode！");
  }
  return {};
}

QString WriteFailedText(SettingsGroup group, const Reply& reply) {
  // The Modbus master group has texts of its own for a complete answer.
  if (group == SettingsGroup::Modbus && reply.complete()) return ModbusWriteResultText(reply);
  // The names follow the enum order, so the group's underlying value picks its name; for example
  // ByteStream, value 2, picks the stream name. The macro only marks them for translation; they
  // are translated just below.
  const char* names[] = {QT_TRANSLATE_NOOP("Settings", "serial port parameters"),
                         QT_TRANSLATE_NOOP("Settings", "switch parameters"),
                         QT_TRANSLATE_NOOP("Settings", "DMX to serial stream parameters"),
                         QT_TRANSLATE_NOOP("Settings", "Modbus RTU master mode parameters")};
  const QString what = QCoreApplication::translate("Settings", names[static_cast<int>(group)]);
  // The checks run as no complete answer, checksum, command code, then status; for example, a
  // complete answer with good checksum and code and status 3 gives the refusal text with 3. For
  // the Modbus group only this first branch is reached, since complete answers returned above.
  if (!reply.complete())
    return QCoreApplication::translate("Settings", "Writing the %1 failed: the device did not answer.").arg(what);
  if (!reply.checksumOk)
    return QCoreApplication::translate("Settings", "Writing the %1 failed: the answer's checksum is wrong.").arg(what);
  if (!reply.codeOk)
    return QCoreApplication::translate("Settings", "Writing the %1 failed: the answer has another command code.")
        .arg(what);
  return QCoreApplication::translate("Settings", "Writing the %1 failed: the device refused it (status %2).")
      .arg(what)
      .arg(reply.status());
}

}  // namespace dalvo::config
