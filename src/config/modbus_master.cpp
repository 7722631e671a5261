/*
 * Builds the Modbus master write payload as a raw copy of the packed 8-byte record, fills a record
 * from a read answer the same way, and picks the status text for a complete answer to a write.
 */
#include "config/modbus_master.h"

#include <QCoreApplication>
#include <cstring>

#include "config/settings_common.h"
#include "device/device_link.h"

namespace dalvo::config {

std::array<uint8_t, 1 + kModbusRecordSize> ModbusWritePayload(const MyModbusMaster& record) {
  std::array<uint8_t, 1 + kModbusRecordSize> payload{};
  payload[0] = kModbusRecordSize;
  // A copy is taken so the caller's record keeps its reserved byte while the payload always
  // carries 0 there.
  MyModbusMaster r = record;
  r.reserved = 0;
  std::memcpy(payload.data() + 1, &r, kModbusRecordSize);
  return payload;
}

int CheckModbusAnswer(const Reply& reply, MyModbusMaster* record) {
  const int error = CheckSettingsAnswer(reply, kModbusRecordSize);
  // The record starts at payload byte 2, after the status byte and the size byte that
  // CheckSettingsAnswer compared with 8; on any error *record is left as it was.
  if (error == 0) std::memcpy(record, reply.payload() + 2, kModbusRecordSize);
  return error;
}

QString ModbusWriteResultText(const Reply& reply) {
  // Checksum comes before code and status, so a damaged answer is reported as damaged even if its
  // status byte is also nonzero.
  if (!reply.checksumOk)
    return QCoreApplication::translate("ModbusMaster", "Failed to set Modbus RTU Master mode parameters 3！");
  if (!reply.codeOk)
    return QCoreApplication::translate("ModbusMaster", "Failed to set Modbus RTU Master mode parameters2！");
  if (reply.status() != 0)
    return QCoreApplication::translate("ModbusMaster", "Failed to set Modbus RTU Master mode parameters 失败1！");
  return QCoreApplication::translate("ModbusMaster", "Successfully set Modbus RTU master mode！");
}

}  // namespace dalvo::config
