#pragma once
// The serial command 0x11 that another controller sends to a device in its
// serial-to-DMX mode to set DMX channels, and its text form for the window.
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace dalvo {

constexpr uint8_t UART_CMD_SET_DMX = 0x11;

// Check modes (bits 0..2 of the mode byte); bit 7 asks the device to answer.
enum UartCheckMode : uint8_t { kUartNoCheck = 0, kUartSum16 = 1, kUartModbusCrc = 2 };
constexpr uint8_t kUartAskBit = 0x80;

// A5 AA, address, 0x11, mode, length n + 5 (high first), 0, start channel
// (1-based, high first), n (high first), the n values, then the check value:
// with check mode 2 the CRC-16/MODBUS of bytes 2 .. 11 + n, low byte first;
// otherwise their 16-bit sum, high byte first ("No Check" appends it all the
// same). values[i] is channel start + i; missing values are 0.
std::vector<uint8_t> BuildUartToDmxCommand(uint8_t address, uint8_t mode, uint16_t start, uint16_t n,
                                           std::span<const uint8_t> values);

// Each byte as "%02X ", with "\r\n" after every 16th byte.
QString UartCommandText(std::span<const uint8_t> bytes);

}  // namespace dalvo
