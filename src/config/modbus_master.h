#pragma once
// DMX-to-Modbus RTU master: the 8-byte record the device keeps, the checks of
// the fields it is built from, its write payload and the check of a read answer.
#include <QString>
#include <array>
#include <cstdint>

namespace dalvo {

struct Reply;

#pragma pack(push, 1)
struct MyModbusMaster {
  uint8_t slaveAddress = 0;
  uint16_t startRegister = 0;
  uint8_t registerCount = 0;    // 0..123
  uint8_t sendMode = 0;         // 0 auto, 1 timer, 2 on DMX change
  uint16_t sendIntervalMs = 0;
  uint8_t reserved = 0;         // written as 0
};
#pragma pack(pop)
static_assert(sizeof(MyModbusMaster) == 8);

namespace config {

constexpr uint8_t kModbusRecordSize = 8;
constexpr int kMaxRegisters = 123;

// Write payload: record size (8), then the record (reserved byte 0).
std::array<uint8_t, 1 + kModbusRecordSize> ModbusWritePayload(const MyModbusMaster& record);

// Checks a read answer (5..1, 0 = good); on 0 the record is copied into *record.
int CheckModbusAnswer(const Reply& reply, MyModbusMaster* record);

// The status text after a complete answer to the write (checksum, code, status
// in this order). Only called when a complete report arrived.
QString ModbusWriteResultText(const Reply& reply);

// True when the register range of a read record runs past 65535.
inline bool RegisterRangeTooLarge(const MyModbusMaster& r) {
  return uint32_t{r.startRegister} + r.registerCount > 65535u;
}

}  // namespace config
}  // namespace dalvo
