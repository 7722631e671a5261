/*
 * Checks the frame layer: the Modbus CRC-16, building a frame into a report and checking one.
 * Report byte 0 is the report id, and the frame begins at report byte 1 with the command, the
 * payload length, up to 60 payload bytes and a CRC sent high byte first. The CRC covers frame
 * bytes 0 to 61.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "device/frame.h"

namespace dalvo {
namespace {

// 0x4B37 is the standard check value of CRC-16/MODBUS, and a run of no bytes returns the initial
// value 0xFFFF.
TEST(Crc16Modbus, CheckValueAndEmptyRun) {
  const char* text = "123456789";
  EXPECT_EQ(Crc16Modbus(reinterpret_cast<const uint8_t*>(text), 9), 0x4B37);
  EXPECT_EQ(Crc16Modbus(nullptr, 0), 0xFFFF);
}

struct FrameCase {
  uint8_t command;
  std::vector<uint8_t> payload;
  uint16_t crc;
};

TEST(BuildFrame, KnownFramesCarryTheirChecksumHighByteFirst) {
  const FrameCase cases[] = {
      {0x63, {}, 0x4029},
      {0x60, {}, 0xB029},
      {0x65, {}, 0xE02A},
      {0x39, {0x02}, 0x9C21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Report r;
    r.fill(0xCC);
    const uint16_t crc = BuildFrameInto(r, c.command, static_cast<uint8_t>(c.payload.size()), c.payload.data());
    EXPECT_EQ(crc, c.crc);
    EXPECT_EQ(r[0], 0);                    // report id
    EXPECT_EQ(r[1], c.command);            // frame byte 0
    EXPECT_EQ(r[2], c.payload.size());     // frame byte 1
    EXPECT_EQ(r[63], c.crc >> 8);          // frame byte 62
    EXPECT_EQ(r[64], c.crc & 0xFF);        // frame byte 63
    EXPECT_TRUE(FrameChecksumOk(r));
  }
}

TEST(BuildFrame, SixtyBytePayloadFillsTheFrameUpToTheChecksum) {
  std::vector<uint8_t> payload(60);
  std::iota(payload.begin(), payload.end(), uint8_t{1});
  Report r{};
  const uint16_t crc = BuildFrameInto(r, 0x12, 60, payload.data());
  EXPECT_EQ(0, std::memcmp(r.data() + 3, payload.data(), 60));   // frame bytes 2..61
  EXPECT_EQ(crc, Crc16Modbus(r.data() + 1, 62));                 // covers frame bytes 0..61
  EXPECT_EQ(r[63], crc >> 8);
  EXPECT_EQ(r[64], crc & 0xFF);
}

TEST(FrameChecksum, RejectsDamageAndOverlongLengthAcceptsHighChecksumBytes) {
  // A checksum whose high byte is at or above 0x80 compares as unsigned.
  Report high{};
  bool found = false;
  // Searches for a one-byte payload whose CRC has its top bit set, so the check is shown to
  // compare the high byte without sign extension.
  for (int b = 0; b < 256 && !found; ++b) {
    const uint8_t p = static_cast<uint8_t>(b);
    if (BuildFrameInto(high, 0xE0, 1, &p) >= 0x8000) found = true;
  }
  ASSERT_TRUE(found);
  EXPECT_TRUE(FrameChecksumOk(high));

  Report damaged = high;
  damaged[64] ^= 0x01;
  EXPECT_FALSE(FrameChecksumOk(damaged));

  // A length byte above 60 fails without reading past the frame, even when the
  // bytes after it happen to match.
  Report overlong{};
  // A length of 61 is over the 60-byte maximum and fails even though the CRC over frame bytes 0 to
  // 61 is right.
  overlong[1] = 0xE5;
  overlong[2] = 61;
  const uint16_t crc = Crc16Modbus(overlong.data() + 1, 62);
  overlong[63] = static_cast<uint8_t>(crc >> 8);
  overlong[64] = static_cast<uint8_t>(crc);
  EXPECT_FALSE(FrameChecksumOk(overlong));
  overlong[2] = 0xFF;
  EXPECT_FALSE(FrameChecksumOk(overlong));
}

TEST(CommandName, NamesCommandsAndResponses) {
  EXPECT_STREQ(CommandName(CMD_READ_SERIAL), "CMD_READ_SERIAL");
  // A response code is named after its command with a "+0x80" suffix.
  EXPECT_STREQ(CommandName(ResponseCode(CMD_READ_SERIAL)), "CMD_READ_SERIAL+0x80");
}

}  // namespace
}  // namespace dalvo
