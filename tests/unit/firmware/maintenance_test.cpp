/*
 * Checks the texts shown for the maintenance replies: identity, running mode, restart and factory
 * reset. Complete frames a full-size report, and For records whether its code answers the command,
 * so each case sets exactly the flags the text functions look at.
 */
#include <gtest/gtest.h>

#include "firmware/maintenance.h"

namespace dalvo {
namespace {

// A complete reply carrying `code` and payload, with its checksum as given.
Reply Complete(uint8_t code, std::vector<uint8_t> payload, bool damage = false) {
  Reply r;
  r.transferred = kReportSize;
  BuildFrameInto(r.report, code, static_cast<uint8_t>(payload.size()), payload.data());
  // Flipping bits of report byte 64 breaks the frame's checksum, so checksumOk comes out false on
  // the next line.
  if (damage) r.report[64] ^= 0x5A;
  r.checksumOk = FrameChecksumOk(r.report);
  return r;
}
Reply For(uint8_t command, Reply r) {
  // The code byte sits at index 1, so a reply built with another code gives codeOk false for this
  // command.
  r.codeOk = r.report[1] == ResponseCode(command);
  return r;
}

TEST(McuId, ValuesAreShownInTheDevicesOrderWithTheMiddlePairSwapped) {
  const Reply r = For(CMD_READ_ID, Complete(0xE0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0A}));
  // The first four bytes are read low byte first (0x04030201). The rest are 16-bit pairs, also low
  // byte first, but pair 7–8 is shown before pair 5–6.
  EXPECT_EQ(McuIdText(r), QStringLiteral("ID Info=0x04030201; 0x0807; 0x0605; 0x0A09\r\n"));
  const Reply high = For(CMD_READ_ID, Complete(0xE0, {0xEF, 0xBE, 0xAD, 0xDE, 0, 0, 0xFF, 0xFF, 0xAB, 0x0C}));
  EXPECT_EQ(McuIdText(high), QStringLiteral("ID Info=0xDEADBEEF; 0xFFFF; 0x0000; 0x0CAB\r\n"));
}

// Err=3 comes from a default Reply and Err=2 from a bad checksum. A damaged answer with a foreign
// code still gives 2, so the checksum is judged before the code; the identity payload must be
// exactly 10 bytes.
TEST(McuId, FailuresAreNumbered) {
  const struct {
    const char* name;
    Reply reply;
    const char* text;
  } cases[] = {
      {"no answer", Reply{}, "Failed to read ID!Err=3"},
      {"damaged checksum", For(CMD_READ_ID, Complete(0xE0, std::vector<uint8_t>(10, 1), true)), "Failed to read ID!Err=2"},
      {"damaged foreign answer", For(CMD_READ_ID, Complete(0xA2, {0}, true)), "Failed to read ID!Err=2"},
      {"foreign code", For(CMD_READ_ID, Complete(0xE5, {0x10})), "Failed to read ID!Err=1"},
      {"identity of 9 bytes", For(CMD_READ_ID, Complete(0xE0, std::vector<uint8_t>(9, 1))), "Failed to read ID!Err=1"},
      {"identity of 11 bytes", For(CMD_READ_ID, Complete(0xE0, std::vector<uint8_t>(11, 1))), "Failed to read ID!Err=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(McuIdText(c.reply), QString::fromLatin1(c.text));
  }
}

TEST(McuMode, ModesFailuresAndUnknownValues) {
  EXPECT_EQ(McuModeText(For(CMD_READ_MODE, Complete(0xE5, {15}))), QStringLiteral("IAP upgrade mode!"));
  EXPECT_EQ(McuModeText(For(CMD_READ_MODE, Complete(0xE5, {16}))), QStringLiteral("Normal APP operation mode!"));
  // A mode value other than 15 or 16 yields no text at all.
  EXPECT_FALSE(McuModeText(For(CMD_READ_MODE, Complete(0xE5, {17}))).has_value());
  EXPECT_EQ(McuModeText(Reply{}), QStringLiteral("Failed to read running parameters!Err=3"));
  EXPECT_EQ(McuModeText(For(CMD_READ_MODE, Complete(0xE5, {16}, true))),
            QStringLiteral("Failed to read running parameters!Err=2"));
  EXPECT_EQ(McuModeText(For(CMD_READ_MODE, Complete(0xE0, {16}))),
            QStringLiteral("Failed to read running parameters!Err=1"));
}

TEST(RestartAndFactoryReset, OnlyAValidAnswerWithStatusZeroSucceeds) {
  EXPECT_EQ(RestartText(For(CMD_RESTART, Complete(0xE3, {0}))), QStringLiteral("Restart Successful!"));
  EXPECT_EQ(FactoryResetText(For(CMD_FACTORY_RESET, Complete(0xEE, {0}))), QStringLiteral("Factory reset successful!"));
  const QString error = QStringLiteral("USB communication error!");
  EXPECT_EQ(RestartText(For(CMD_RESTART, Complete(0xE3, {1}))), error);
  EXPECT_EQ(RestartText(For(CMD_RESTART, Complete(0xE3, {0}, true))), error);
  // A reply with the factory-reset code is refused for a restart, just like a nonzero status.
  EXPECT_EQ(RestartText(For(CMD_RESTART, Complete(0xEE, {0}))), error);
  EXPECT_EQ(RestartText(Reply{}), error);
  EXPECT_EQ(FactoryResetText(For(CMD_FACTORY_RESET, Complete(0xE3, {0}))), error);
}

}  // namespace
}  // namespace dalvo
