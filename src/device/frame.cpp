/*
 * Builds and checks the 64-byte device frames held in 65-byte HID reports, and names command codes
 * for traces. BuildFrameInto and FrameChecksumOk both run Crc16Modbus over frame bytes 0..length+1
 * and keep the checksum in frame bytes 62 and 63, high byte first, so a frame built by one passes
 * the other.
 */
#include "device/frame.h"

#include <cstring>

namespace dalvo {

uint16_t Crc16Modbus(const uint8_t* data, std::size_t count) {
  uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      // Bitwise, low bit first: when the low bit is set, the reflected polynomial is applied after
      // the shift.
      if (crc & 1u) {
        crc = static_cast<uint16_t>((crc >> 1) ^ 0xA001u);
      } else {
        crc = static_cast<uint16_t>(crc >> 1);
      }
    }
  }
  return crc;
}

uint16_t BuildFrameInto(Report& report, uint8_t command, uint8_t length, const uint8_t* payload) {
  // Callers never pass more than 60 bytes; clamp so a caller's slip cannot
  // write the checksum bytes or past the frame.
  if (length > kMaxPayload) length = kMaxPayload;
  uint8_t* frame = report.data() + 1;
  report[0] = 0;
  frame[0] = command;
  frame[1] = length;
  // With a null payload and a nonzero length, bytes 2..length+1 keep what the report already held,
  // and those bytes still enter the checksum.
  if (length > 0 && payload != nullptr) std::memcpy(frame + 2, payload, length);
  const uint16_t crc = Crc16Modbus(frame, static_cast<std::size_t>(length) + 2);
  frame[62] = static_cast<uint8_t>(crc >> 8);
  frame[63] = static_cast<uint8_t>(crc & 0xFF);
  return crc;
}

bool FrameChecksumOk(const Report& report) {
  const uint8_t* frame = report.data() + 1;
  const uint8_t length = frame[1];
  if (length > kMaxPayload) return false;   // the checksum range would leave the frame
  const uint16_t crc = Crc16Modbus(frame, static_cast<std::size_t>(length) + 2);
  const uint16_t stored = static_cast<uint16_t>((frame[62] << 8) | frame[63]);
  return crc == stored;
}

const char* CommandName(uint8_t code) {
  const bool response = (code & 0x80) != 0;
  // The 0x80 response bit is masked off so one case serves both a command and its response, e.g.
  // 0x22 and 0xA2 both match CMD_READ_SERIAL.
  switch (static_cast<uint8_t>(code & 0x7F)) {
#define DALVO_NAME(c) \
  case c:             \
    return response ? #c "+0x80" : #c;
    DALVO_NAME(CMD_LIST_BEGIN)
    DALVO_NAME(CMD_LIST_WRITE)
    DALVO_NAME(CMD_LIST_READ)
    DALVO_NAME(CMD_WRITE_SERIAL)
    DALVO_NAME(CMD_READ_SERIAL)
    DALVO_NAME(CMD_WRITE_SWITCH)
    DALVO_NAME(CMD_READ_SWITCH)
    DALVO_NAME(CMD_SET_DMX_TO_UART)
    DALVO_NAME(CMD_GET_DMX_TO_UART)
    DALVO_NAME(CMD_WRITE_MODBUS_MASTER)
    DALVO_NAME(CMD_READ_MODBUS_MASTER)
    DALVO_NAME(CMD_DMX_WRITE)
    DALVO_NAME(CMD_DMX_READ)
    DALVO_NAME(CMD_DMX_FILL)
    DALVO_NAME(CMD_SCENE_RECORD)
    DALVO_NAME(CMD_SHOW_SCENE)
    DALVO_NAME(CMD_UART_SEND)
    DALVO_NAME(CMD_UPGRADE_START)
    DALVO_NAME(CMD_UPGRADE_HEADER)
    DALVO_NAME(CMD_UPGRADE_DATA)
    DALVO_NAME(CMD_READ_ID)
    DALVO_NAME(CMD_RESTART)
    DALVO_NAME(CMD_ENTER_IAP)
    DALVO_NAME(CMD_READ_MODE)
    DALVO_NAME(CMD_FACTORY_RESET)
#undef DALVO_NAME
    default:
      return response ? "unknown response" : "unknown command";
  }
}

}  // namespace dalvo
