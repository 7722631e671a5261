#pragma once
// Serial port and general settings: the 28-byte record (MySerialSetting, kept in
// AppState), its write payload, the check of a read answer and the rules of the
// address and refresh-rate fields.
#include <QString>
#include <array>
#include <cstdint>

#include "device/app_state.h"

namespace dalvo {

struct Reply;

namespace config {

constexpr uint8_t kSerialRecordSize = 28;

// Bits of MySerialSetting::flags.
constexpr uint8_t kFlagDmxReceive = 0x01;   // device receives DMX512, emits serial commands
constexpr uint8_t kFlagDmx = 0x02;
constexpr uint8_t kFlagModbus = 0x04;
constexpr uint8_t kFlagSwitch = 0x08;
constexpr uint8_t kFlagMidi = 0x10;
constexpr uint8_t kFlagMaster = 0x20;

// The baud rates of the rate list, in list order.
constexpr std::array<uint32_t, 17> kBaudRates = {2400,   4800,   9600,   19200,  38400,  56000,
                                                 57600,  115200, 128000, 230400, 250000, 256000,
                                                 460800, 500000, 512000, 800000, 1000000};
// Index of rate in kBaudRates, -1 when the list does not have it.
int BaudRateIndex(uint32_t rate);

constexpr int kRefreshRateMin = 12;
constexpr int kRefreshRateMax = 43;

// Write payload: record length (28), then the record.
std::array<uint8_t, 1 + kSerialRecordSize> SerialWritePayload(const MySerialSetting& record);

// Checks a read answer (error numbers 5..1, 0 = good); on 0 the record is
// copied into *record.
int CheckSerialAnswer(const Reply& reply, MySerialSetting* record);

// The corrections made to a record read from the device: an RS485 address of 0
// or 255 becomes 1, a DMX address index above 511 becomes 0, a stop-bits or
// parity index the lists do not have becomes 0. Returns true when anything was
// corrected (the read then ends with error number 6).
bool CorrectReadRecord(MySerialSetting& record);

// The rule of an address field at every change of its text.
struct AddressRule {
  bool resetText = false;   // the field must be set to "1"
  uint16_t value = 0;       // the value stored in the record
};
AddressRule Rs485AddressRule(const QString& text);   // value = rs485Address
AddressRule DmxAddressRule(const QString& text);     // value = dmxAddress (address - 1)

// dmxAddress as the write builds it from the DMX address field.
uint16_t DmxAddressForWrite(const QString& text);

}  // namespace config
}  // namespace dalvo
