/*
 * Builds the serial set-DMX command byte by byte and renders any byte sequence as rows of hex text
 * for the window. BuildUartToDmxCommand lays out the fixed twelve-byte head, the n values and a
 * two-byte check over everything after the A5 AA prefix. UartCommandText does not depend on it and
 * works on any bytes.
 */
#include "testwin/uart_to_dmx.h"

#include <algorithm>

#include "cmdlist/hex_text.h"
#include "device/frame.h"

namespace dalvo {

std::vector<uint8_t> BuildUartToDmxCommand(uint8_t address, uint8_t mode, uint16_t start, uint16_t n,
                                           std::span<const uint8_t> values) {
  std::vector<uint8_t> cmd;
  // The twelve head bytes plus the two check bytes give the 14.
  cmd.reserve(static_cast<std::size_t>(n) + 14);
  // For example, n = 16 gives 21, sent as 0x00 0x15.
  const uint16_t length = static_cast<uint16_t>(n + 5);
  for (uint8_t b : {uint8_t{0xA5}, uint8_t{0xAA}, address, UART_CMD_SET_DMX, mode,
                    static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF), uint8_t{0},
                    static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start & 0xFF),
                    static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n & 0xFF)})
    cmd.push_back(b);
  for (std::size_t i = 0; i < n; ++i) cmd.push_back(i < values.size() ? values[i] : 0);

  // The check covers all bytes but the two prefix bytes: with n = 16 the command has 28 bytes so
  // far, and 26 of them are checked.
  const uint8_t* checked = cmd.data() + 2;
  const std::size_t count = cmd.size() - 2;
  // Only bits 0..2 choose the check, so the ask bit does not change it, and modes 0, 1 and 3..7
  // all take the sum.
  if ((mode & 0x07) == kUartModbusCrc) {
    const uint16_t crc = Crc16Modbus(checked, count);
    cmd.push_back(static_cast<uint8_t>(crc & 0xFF));
    cmd.push_back(static_cast<uint8_t>(crc >> 8));
  } else {
    uint16_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum = static_cast<uint16_t>(sum + checked[i]);
    cmd.push_back(static_cast<uint8_t>(sum >> 8));
    cmd.push_back(static_cast<uint8_t>(sum & 0xFF));
  }
  return cmd;
}

QString UartCommandText(std::span<const uint8_t> bytes) {
  QString text;
  // For example, 20 bytes give one full row of 16 ending in "\r\n", then 4 bytes with no line
  // break after them.
  for (std::size_t i = 0; i < bytes.size(); i += 16) {
    const std::size_t count = std::min<std::size_t>(16, bytes.size() - i);
    text += FormatHexBytes(bytes.data() + i, static_cast<int>(count));
    if (count == 16) text += QStringLiteral("\r\n");
  }
  return text;
}

}  // namespace dalvo
