/*
 * Copies the packed 28-byte serial record into a write payload and out of a read answer, corrects
 * values read from the device that the lists cannot show, and maps the RS485 and DMX address texts
 * to record values and to requests to reset the field. The DMX address is kept as an index, one
 * below the channel shown.
 */
#include "config/serial_setting.h"

#include <cstring>

#include "common/decimal_text.h"
#include "config/settings_common.h"
#include "device/device_link.h"

namespace dalvo::config {

int BaudRateIndex(uint32_t rate) {
  // Linear search in list order; for example 115200 gives 7, and a rate such as 14400 gives -1.
  for (std::size_t i = 0; i < kBaudRates.size(); ++i)
    if (kBaudRates[i] == rate) return static_cast<int>(i);
  return -1;
}

std::array<uint8_t, 1 + kSerialRecordSize> SerialWritePayload(const MySerialSetting& record) {
  std::array<uint8_t, 1 + kSerialRecordSize> payload{};
  payload[0] = kSerialRecordSize;
  std::memcpy(payload.data() + 1, &record, kSerialRecordSize);
  return payload;
}

int CheckSerialAnswer(const Reply& reply, MySerialSetting* record) {
  const int error = CheckSettingsAnswer(reply, kSerialRecordSize);
  // Copies only when the check gives 0, starting after the status and size bytes.
  if (error == 0) std::memcpy(record, reply.payload() + 2, kSerialRecordSize);
  return error;
}

bool CorrectReadRecord(MySerialSetting& record) {
  bool corrected = false;
  // Both values lie outside the 1..254 range that Rs485AddressRule accepts from the field.
  if (record.rs485Address == 0 || record.rs485Address == 255) {
    record.rs485Address = 1;
    corrected = true;
  }
  // dmxAddress holds the address minus 1, so 511 is channel 512 and anything larger has no
  // channel.
  if (record.dmxAddress > 511) {
    record.dmxAddress = 0;
    corrected = true;
  }
  if (record.stopBits > 2) {
    record.stopBits = 0;
    corrected = true;
  }
  if (record.parity > 2) {
    record.parity = 0;
    corrected = true;
  }
  return corrected;
}

AddressRule Rs485AddressRule(const QString& text) {
  if (text.isEmpty()) return {true, 1};
  const uint16_t n = ParseDecimalU16(text);
  // Any value outside 1..254 asks for the field to be reset, and the record then gets 1, the same
  // as the reset text.
  if (n < 1 || n > 254) return {true, 1};
  return {false, n};
}

AddressRule DmxAddressRule(const QString& text) {
  if (text.isEmpty()) return {true, 0};
  const uint16_t n = ParseDecimalU16(text);
  if (n < 1 || n > 512) return {true, 0};
  // Stored as an index: "1" gives 0 and "512" gives 511; a reset gives 0, which is address 1, the
  // reset text.
  return {false, static_cast<uint16_t>(n - 1)};
}

uint16_t DmxAddressForWrite(const QString& text) {
  // Computed in 64 bits: the smallest number a text reads as has no
  // predecessor in 32.
  const auto index = static_cast<uint16_t>(static_cast<int64_t>(ParseDecimalLong(text)) - 1);
  // For example "0" gives -1, which becomes 65535 in 16 bits and is above 511, so 0; "513" gives
  // 512, also 0.
  return index > 511 ? 0 : index;
}

}  // namespace dalvo::config
