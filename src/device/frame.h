#pragma once
// The 64-byte device frame carried in a 65-byte HID report (report id 0 first),
// its CRC-16/MODBUS checksum and the command codes.
//
// Frame byte 0: command code (tool to device) or response code = command + 0x80.
// Frame byte 1: payload length n (0..60). Frame bytes 2..n+1: payload.
// Frame bytes 62 (high) and 63 (low): CRC-16/MODBUS over frame bytes 0..n+1.
#include <array>
#include <cstddef>
#include <cstdint>

namespace dalvo {

constexpr int kReportSize = 65;   // report id + 64 frame bytes
constexpr int kFrameSize = 64;
constexpr int kMaxPayload = 60;
constexpr int kWriteTimeoutMs = 200;
constexpr int kReadTimeoutMs = 100;

using Report = std::array<uint8_t, kReportSize>;

// CRC-16/MODBUS (reflected polynomial 0xA001, initial 0xFFFF, no final XOR).
uint16_t Crc16Modbus(const uint8_t* data, std::size_t count);

// Writes command, length, payload and checksum into the frame of report
// (report byte 0 is set to 0); returns the checksum. length is at most 60.
uint16_t BuildFrameInto(Report& report, uint8_t command, uint8_t length, const uint8_t* payload);

// True when the report's frame carries a correct checksum. A length byte above
// 60 fails; nothing outside the 64-byte frame is read.
bool FrameChecksumOk(const Report& report);

// Command codes. The device answers with code + 0x80.
constexpr uint8_t CMD_LIST_BEGIN = 0x11;
constexpr uint8_t CMD_LIST_WRITE = 0x12;
constexpr uint8_t CMD_LIST_READ = 0x16;
constexpr uint8_t CMD_WRITE_SERIAL = 0x21;
constexpr uint8_t CMD_READ_SERIAL = 0x22;
constexpr uint8_t CMD_WRITE_SWITCH = 0x23;
constexpr uint8_t CMD_READ_SWITCH = 0x24;
constexpr uint8_t CMD_SET_DMX_TO_UART = 0x2A;
constexpr uint8_t CMD_GET_DMX_TO_UART = 0x2B;
constexpr uint8_t CMD_WRITE_MODBUS_MASTER = 0x2C;
constexpr uint8_t CMD_READ_MODBUS_MASTER = 0x2D;
constexpr uint8_t CMD_DMX_WRITE = 0x31;
constexpr uint8_t CMD_DMX_READ = 0x32;
constexpr uint8_t CMD_DMX_FILL = 0x33;
constexpr uint8_t CMD_SCENE_RECORD = 0x38;
constexpr uint8_t CMD_SHOW_SCENE = 0x39;
constexpr uint8_t CMD_UART_SEND = 0x3A;
constexpr uint8_t CMD_UPGRADE_START = 0x51;
constexpr uint8_t CMD_UPGRADE_HEADER = 0x53;
constexpr uint8_t CMD_UPGRADE_DATA = 0x54;
constexpr uint8_t CMD_READ_ID = 0x60;
constexpr uint8_t CMD_RESTART = 0x63;
constexpr uint8_t CMD_ENTER_IAP = 0x64;
constexpr uint8_t CMD_READ_MODE = 0x65;
constexpr uint8_t CMD_FACTORY_RESET = 0x6E;

constexpr uint8_t ResponseCode(uint8_t command) { return static_cast<uint8_t>(command + 0x80); }

// Name of a command or response code for traces ("CMD_READ_SERIAL", "CMD_READ_SERIAL+0x80").
const char* CommandName(uint8_t code);

}  // namespace dalvo
