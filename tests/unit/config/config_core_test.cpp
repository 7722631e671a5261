// Byte layouts, payloads, answer checks and field rules of the settings groups.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/decimal_text.h"
#include "config/dmx_to_uart.h"
#include "config/modbus_master.h"
#include "config/serial_setting.h"
#include "config/settings_common.h"
#include "config/switch_setting.h"
#include "device/device_link.h"
#include "device/frame.h"

namespace dalvo::config {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies any container with begin and end into a Bytes vector, so EXPECT_EQ can compare a built
// payload with a Bytes literal and print both when they differ.
template <class A>
Bytes ToBytes(const A& a) {
  return Bytes(a.begin(), a.end());
}

// A complete answer with the right checksum and code, carrying payload.
Reply Answer(uint8_t command, const Bytes& payload) {
  // Builds a reply that passes every check, so each test can break exactly one field afterwards
  // and see which error wins.
  Reply r;
  // The frame carries the response code of command, not the command itself, and the payload length
  // goes in as one byte.
  BuildFrameInto(r.report, ResponseCode(command), static_cast<uint8_t>(payload.size()), payload.data());
  r.transferred = kReportSize;
  // The checksum flag is taken from the built report rather than set to true, so a frame that
  // BuildFrameInto got wrong would show up here.
  r.checksumOk = FrameChecksumOk(r.report);
  r.codeOk = true;
  return r;
}

// The 16-bit reading of the fields that wrap: a number up to the signed 32-bit
// limit keeps its low 16 bits; a longer one is the limit's.
TEST(SettingsNumbers, SixteenBitNumbersWrapButLongNumbersDoNot) {
  // Worked: 65537 is 0x10001, whose low 16 bits give 1; -1 gives 65535; 2147483647 is 0x7FFFFFFF,
  // whose low bits are 0xFFFF. 4294967297 is past the limit, so it reads as the limit and also
  // gives 65535. -4294967296 reads as -2147483648, 0x80000000, whose low bits are 0. Parsing stops
  // at the first non-digit, so "  7x" gives 7, and text with no digits gives 0.
  struct Case {
    const char16_t* text;
    uint16_t value;
  } cases[] = {{u"", 0},          {u"abc", 0},          {u"  7x", 7},           {u"65535", 65535},
               {u"65537", 1},     {u"-1", 65535},       {u"2147483647", 65535}, {u"4294967297", 65535},
               {u"4294967296", 65535}, {u"18446744073709551616", 65535}, {u"-4294967296", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(ParseDecimalU16(QString::fromUtf16(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}

// The write's DMX address: the number minus 1, 0 when that is no index of
// channels 1 to 512, also for the smallest number a text can give.
TEST(SerialRules, DmxAddressForWrite) {
  // "513" minus 1 is 512, outside indexes 0 to 511, so it gives 0. The very large and very small
  // texts also land on 0 rather than on some wrapped index.
  struct Case {
    const char16_t* text;
    uint16_t index;
  } cases[] = {{u"1", 0},   {u"512", 511},        {u"513", 0},          {u"0", 0},
               {u"", 0},    {u"-2147483648", 0},  {u"-99999999999", 0}, {u"2147483648", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(DmxAddressForWrite(QString::fromUtf16(c.text)), c.index) << QString::fromUtf16(c.text).toStdString();
}

// Unlike ParseDecimalU16, this check does not wrap: a sign, a letter, empty text or a number above
// the maximum each fail.
TEST(SettingsNumbers, DecimalInRangeRefusesWhatIsNotAPlainNumber) {
  EXPECT_TRUE(IsDecimalInRange(QStringLiteral("0"), 65535));
  EXPECT_TRUE(IsDecimalInRange(QStringLiteral("65535"), 65535));
  EXPECT_FALSE(IsDecimalInRange(QStringLiteral("65536"), 65535));
  EXPECT_FALSE(IsDecimalInRange(QStringLiteral(""), 65535));
  EXPECT_FALSE(IsDecimalInRange(QStringLiteral("12a"), 65535));
  EXPECT_FALSE(IsDecimalInRange(QStringLiteral("-1"), 65535));
  EXPECT_FALSE(IsDecimalInRange(QStringLiteral("99999999999999"), 65535));
}

// Each row breaks one more check than the row after it, so the rows show the order. A short
// transfer (0 or 64 of 65 bytes) gives 5, a bad checksum 4, a wrong code 3, a nonzero status 2, a
// size byte other than 28 gives 1, and all good gives 0.
TEST(SettingsAnswer, ErrorNumbersInTheirOrder) {
  const uint8_t cmd = CMD_READ_SERIAL;
  struct Case {
    int transferred;
    bool checksumOk, codeOk;
    uint8_t status, size;
    int error;
  } cases[] = {
      {0, true, true, 0, 28, 5},  {64, true, true, 0, 28, 5},  {65, false, false, 1, 27, 4},
      {65, true, false, 1, 27, 3}, {65, true, true, 1, 27, 2}, {65, true, true, 0, 27, 1},
      {65, true, true, 0, 28, 0},
  };
  for (const auto& c : cases) {
    // Status byte, size byte, then 28 record bytes.
    Bytes payload(30, 0);
    payload[0] = c.status;
    payload[1] = c.size;
    Reply r = Answer(cmd, payload);
    r.transferred = c.transferred;
    r.checksumOk = c.checksumOk;
    r.codeOk = c.codeOk;
    EXPECT_EQ(CheckSettingsAnswer(r, 28), c.error) << "expected " << c.error;
  }
}

// The first byte is the record length, 28. The multi-byte fields follow low byte first: 0x01FF
// becomes FF 01, 115200 becomes 00 C2 01 00 and 1001 becomes E9 03. The 14 reserved bytes are
// copied unchanged, 29 bytes in all.
TEST(SerialSetting, WritePayloadCarriesTheRecordLittleEndianWithReservedBytes) {
  MySerialSetting s;
  s.flags = 0x3F;
  s.dmxChannelMode = 4;
  s.dmxAddress = 0x01FF;
  s.baudRate = 115200;   // 0x0001C200
  s.parity = 2;
  s.stopBits = 1;
  s.modbusBaseAddress = 1001;   // 0x03E9
  s.rs485Address = 254;
  s.dmxRefreshRate = 43;
  for (int i = 0; i < 14; ++i) s.reserved[i] = static_cast<uint8_t>(0xA0 + i);
  const Bytes expected = {28,   0x3F, 4,    0xFF, 0x01, 0x00, 0xC2, 0x01, 0x00, 2,
                          1,    0xE9, 0x03, 254,  43,   0xA0, 0xA1, 0xA2, 0xA3, 0xA4,
                          0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD};
  EXPECT_EQ(ToBytes(SerialWritePayload(s)), expected);
}

TEST(SerialSetting, ReadAnswerFillsTheRecordOnlyWhenGood) {
  Bytes payload = {0, 28};
  for (int i = 0; i < 28; ++i) payload.push_back(static_cast<uint8_t>(i + 1));
  MySerialSetting s;
  // Record bytes are 1 to 28, so flags takes the first byte, 1, and dmxAddress takes bytes 3 and 4
  // low first, 0x0403.
  ASSERT_EQ(CheckSerialAnswer(Answer(CMD_READ_SERIAL, payload), &s), 0);
  EXPECT_EQ(s.flags, 1);
  EXPECT_EQ(uint16_t{s.dmxAddress}, 0x0403);
  EXPECT_EQ(s.reserved[13], 28);

  // A size byte of 27 gives error 1, and the record keeps the values of a new MySerialSetting.
  payload[1] = 27;
  MySerialSetting untouched;
  EXPECT_EQ(CheckSerialAnswer(Answer(CMD_READ_SERIAL, payload), &untouched), 1);
  EXPECT_EQ(untouched.flags, 0x3E);
  EXPECT_EQ(untouched.rs485Address, 1);
}

// The RS-485 address 0 or 255 becomes 1, DMX index 512 becomes 0, stop bits 3 becomes 0 and parity
// 9 becomes 0. Stop bits 2 and parity 2 are kept. The function returns true when any field was
// changed.
TEST(SerialSetting, ReadCorrections) {
  struct Case {
    uint8_t rs485;
    uint16_t dmx;
    uint8_t stop, parity;
    bool corrected;
    uint8_t rs485After;
    uint16_t dmxAfter;
    uint8_t stopAfter, parityAfter;
  } cases[] = {
      {1, 0, 0, 0, false, 1, 0, 0, 0},         {254, 511, 2, 2, false, 254, 511, 2, 2},
      {0, 5, 0, 0, true, 1, 5, 0, 0},          {255, 5, 0, 0, true, 1, 5, 0, 0},
      {7, 512, 0, 0, true, 7, 0, 0, 0},        {7, 3, 3, 1, true, 7, 3, 0, 1},
      {7, 3, 1, 9, true, 7, 3, 1, 0},
  };
  for (const auto& c : cases) {
    MySerialSetting s;
    s.rs485Address = c.rs485;
    s.dmxAddress = c.dmx;
    s.stopBits = c.stop;
    s.parity = c.parity;
    EXPECT_EQ(CorrectReadRecord(s), c.corrected);
    EXPECT_EQ(s.rs485Address, c.rs485After);
    EXPECT_EQ(uint16_t{s.dmxAddress}, c.dmxAfter);
    EXPECT_EQ(s.stopBits, c.stopAfter);
    EXPECT_EQ(s.parity, c.parityAfter);
  }
}

// RS-485 takes 1 to 254, otherwise the text resets and the value is 1. DMX takes 1 to 512 and
// stores the number minus 1, otherwise it resets to 0. "65537" wraps to 1, so both rules accept it
// without a reset.
TEST(SerialSetting, AddressFieldRules) {
  struct Case {
    const char16_t* text;
    bool rs485Reset;
    uint16_t rs485;
    bool dmxReset;
    uint16_t dmx;
  } cases[] = {
      {u"", true, 1, true, 0},          {u"1", false, 1, false, 0},     {u"254", false, 254, false, 253},
      {u"255", true, 1, false, 254},    {u"512", true, 1, false, 511}, {u"513", true, 1, true, 0},
      {u"0", true, 1, true, 0},         {u"65537", false, 1, false, 0},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    const AddressRule r = Rs485AddressRule(text);
    const AddressRule d = DmxAddressRule(text);
    EXPECT_EQ(r.resetText, c.rs485Reset) << text.toStdString();
    EXPECT_EQ(r.value, c.rs485) << text.toStdString();
    EXPECT_EQ(d.resetText, c.dmxReset) << text.toStdString();
    EXPECT_EQ(d.value, c.dmx) << text.toStdString();
  }
  EXPECT_EQ(DmxAddressForWrite(QStringLiteral("1")), 0);
  EXPECT_EQ(DmxAddressForWrite(QStringLiteral("512")), 511);
  EXPECT_EQ(DmxAddressForWrite(QStringLiteral("0")), 0);
  EXPECT_EQ(DmxAddressForWrite(QStringLiteral("600")), 0);
}

// The index is the rate's position in the baud list, for example 2400 at 0 and 1000000 at 16. A
// rate that is not in the list gives -1.
TEST(SerialSetting, BaudRateIndex) {
  EXPECT_EQ(BaudRateIndex(115200), 7);
  EXPECT_EQ(BaudRateIndex(2400), 0);
  EXPECT_EQ(BaudRateIndex(1000000), 16);
  EXPECT_EQ(BaudRateIndex(115201), -1);
}

// The start value sits in bit 0, the Off scene in bits 2 to 4 and the On scene in bits 5 to 7.
// Worked: 1 + 6<<2 + 3<<5 = 1 + 24 + 96 = 0x79.
TEST(SwitchSetting, KeyModeEncoding) {
  EXPECT_EQ(EncodeKeyMode(1, 6, 3), 0x79);   // start On, Off scene 6, On scene 3
  EXPECT_EQ(EncodeKeyMode(0, 0, 0), 0x00);
  EXPECT_EQ(EncodeKeyMode(1, 1, 6), 0xC5);
}

// Version words above 12 use the scene layout. 0xE0 carries On scene 7 and 0x1C carries Off scene
// 7, and both decode to 0. Versions 12 and 11 give the whole byte as the start index and no
// scenes.
TEST(SwitchSetting, KeyModeDecodingByVersionWord) {
  struct Case {
    uint8_t keyMode;
    uint16_t version;
    uint8_t start;
    bool scenes;
    uint8_t on, off;
  } cases[] = {
      {0xE0, 13, 0, true, 0, 0},       // On scene 7 reads as "Null"
      {0x79, 0x0105, 1, true, 3, 6},   // 0x0105 is above 12 as a whole number
      {0x1C, 13, 0, true, 0, 0},       // Off scene 7
      {0x79, 12, 0x79, false, 0, 0},   // old layout: the whole byte is the start index
      {0x01, 0x000B, 1, false, 0, 0},
  };
  for (const auto& c : cases) {
    const KeyModeFields f = DecodeKeyMode(c.keyMode, c.version);
    EXPECT_EQ(f.startIndex, c.start);
    EXPECT_EQ(f.onScene.has_value(), c.scenes);
    EXPECT_EQ(f.offScene.has_value(), c.scenes);
    if (c.scenes) {
      EXPECT_EQ(*f.onScene, c.on);
      EXPECT_EQ(*f.offScene, c.off);
    }
  }
}

// The payload is the key count, 3, followed by three 3-byte key records in order, with key[0] left
// at zeros.
TEST(SwitchSetting, PayloadAndReadCheck) {
  MySwitchSetting s;
  s.key[1] = {0x79, 2, 0};
  s.key[2] = {0, 3, 32};
  EXPECT_EQ(ToBytes(SwitchWritePayload(s)), (Bytes{3, 0, 0, 0, 0x79, 2, 0, 0, 3, 32}));

  MySwitchSetting read;
  // Status 0 and count 3, then nine bytes; the last one, 9, lands in key[2].offCmdLine. A count of
  // 2 gives error 1 and leaves the record untouched.
  EXPECT_EQ(CheckSwitchAnswer(Answer(CMD_READ_SWITCH, {0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9}), &read), 0);
  EXPECT_EQ(read.key[2].offCmdLine, 9);
  MySwitchSetting untouched;
  EXPECT_EQ(CheckSwitchAnswer(Answer(CMD_READ_SWITCH, {0, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9}), &untouched), 1);
  EXPECT_EQ(untouched.key[0].keyMode, 0);
}

// The sample of "Create Command": head 55 AA, start 1, total 4, values 10 20 30 40.
TEST(ByteStream, CheckModesAndStartBytes) {
  // Start channel 1 and total 4 are sent high byte first, 00 01 and 00 04.
  const Bytes base = {0x55, 0xAA, 0x00, 0x01, 0x00, 0x04, 0x10, 0x20, 0x30, 0x40};
  struct Case {
    uint8_t mode, startByte;
    Bytes check;
  } cases[] = {
      {0, 1, {}},           {1, 1, {0x5C}}, {2, 1, {0xA4}}, {3, 1, {0x01, 0xA4}}, {4, 1, {0x14, 0x0B}},
      {0, 3, {}},           {1, 3, {0x5B}}, {2, 3, {0xA5}}, {3, 3, {0x00, 0xA5}}, {4, 3, {0xB1, 0xF1}},
  };
  // A 512-channel image; only the four channels from channel 1 may appear in the packet.
  std::array<uint8_t, 512> dmx{};
  dmx[0] = 0x10;
  dmx[1] = 0x20;
  dmx[2] = 0x30;
  dmx[3] = 0x40;
  dmx[4] = 0x99;   // beyond the block
  // Start byte 1 checks the whole packet, and start byte 3 skips the two head bytes. Worked: the
  // full byte sum is 0x1A4, so mode 2 gives A4, mode 3 gives 01 A4 and mode 1 gives the negation
  // 0x5C. Without the head the sum is 0xA5.
  for (const auto& c : cases) {
    MyDmxToUart r;
    r.headLength = 2;
    r.head[0] = 0x55;
    r.head[1] = 0xAA;
    r.head[2] = 0xEE;   // stale bytes past the head are not sent
    r.startChannel = 1;
    r.totalChannels = 4;
    r.checkMode = c.mode;
    r.startByte = c.startByte;
    Bytes expected = base;
    expected.insert(expected.end(), c.check.begin(), c.check.end());
    EXPECT_EQ(BuildStreamPacket(r, dmx), expected) << int(c.mode) << "/" << int(c.startByte);
  }
}

// A start byte past the end covers no bytes, yet two check bytes are still appended: 0xFFFF for
// the CRC and 0 for the sum.
TEST(ByteStream, CoveredPartPastTheEndIsEmpty) {
  Bytes p = {1, 2, 3};
  AppendCheckBytes(p, kModbusCrc16, 4);
  EXPECT_EQ(p, (Bytes{1, 2, 3, 0xFF, 0xFF}));
  Bytes q = {1, 2, 3};
  AppendCheckBytes(q, kSum16, 8);
  EXPECT_EQ(q, (Bytes{1, 2, 3, 0, 0}));
}

// Start 512 is sent as 02 00, and it is followed by the value of channel 512. The two channels
// past the image read as zeros.
TEST(ByteStream, PacketNeverReadsPastTheImage) {
  std::array<uint8_t, 512> dmx{};
  dmx[511] = 0x77;
  MyDmxToUart r;
  r.headLength = 0;
  r.startChannel = 512;
  r.totalChannels = 3;
  r.checkMode = kNoCheck;
  EXPECT_EQ(BuildStreamPacket(r, dmx), (Bytes{0x02, 0x00, 0x00, 0x03, 0x77, 0x00, 0x00}));
}

// The first byte is 20, the record length. All ten head bytes are written whatever headLength
// says, and start, total and interval are written low byte first, unlike the packet's big-endian
// start and total.
TEST(ByteStream, WritePayloadKeepsTheHeadFieldAsItIs) {
  MyDmxToUart r;
  r.headLength = 2;
  r.head[0] = 0x55;
  r.head[1] = 0xAA;
  for (int i = 2; i < 10; ++i) r.head[i] = static_cast<uint8_t>(0xC0 + i);
  r.startChannel = 1;
  r.totalChannels = 16;
  r.checkMode = 1;
  r.startByte = 1;
  r.sendMode = 0;
  r.sendInterval = 30;
  const Bytes expected = {0x14, 0x02, 0x55, 0xAA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8,
                          0xC9, 0x01, 0x00, 0x10, 0x00, 0x01, 0x01, 0x00, 0x1E, 0x00};
  EXPECT_EQ(ToBytes(DmxToUartWritePayload(r)), expected);
}

// In both rules the text is the total and startIndex is the 0-based start. A total that passes
// channel 512 is cut to what remains, 512 - 499 = 13. Empty or 0 becomes 1, while "65552" wraps to
// 16 without a reset. A start change keeps a total of 0, giving "Ch4-->Ch3".
TEST(ByteStream, ChannelRangeRules) {
  struct Case {
    bool total;   // the total field changed (else the start channel)
    int startIndex;
    const char16_t* text;
    bool reset;
    uint16_t c;
    const char16_t* range;
  } cases[] = {
      {true, 0, u"16", false, 16, u"Ch1-->Ch16"},      {true, 499, u"20", true, 13, u"Ch500-->Ch512"},
      {true, 0, u"", true, 1, u"Ch1-->Ch1"},           {true, 0, u"0", true, 1, u"Ch1-->Ch1"},
      {true, 0, u"512", false, 512, u"Ch1-->Ch512"},   {true, 0, u"65552", false, 16, u"Ch1-->Ch16"},
      {false, 510, u"16", true, 2, u"Ch511-->Ch512"},  {false, 3, u"0", false, 0, u"Ch4-->Ch3"},
      {false, 3, u"16", false, 16, u"Ch4-->Ch19"},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    const ChannelRange r = c.total ? TotalChannelsRule(c.startIndex, text) : StartChannelRule(c.startIndex, text);
    EXPECT_EQ(r.resetText, c.reset) << text.toStdString();
    EXPECT_EQ(r.total, c.c) << text.toStdString();
    EXPECT_EQ(r.rangeText, QString::fromUtf16(c.range));
  }
}

// A space counts as allowed and a tab does not. The interval is checked on the wrapped 16-bit
// value, so "65537" (1) passes and "65536" (0) fails.
TEST(ByteStream, TextFiltersAndInterval) {
  EXPECT_EQ(FirstNonHexCharacter(QStringLiteral("55 aa 0F")), -1);
  EXPECT_EQ(FirstNonHexCharacter(QStringLiteral("55 G1")), 3);
  EXPECT_EQ(FirstNonHexCharacter(QStringLiteral("55;AA")), 2);
  EXPECT_EQ(FirstNonHexCharacter(QStringLiteral("55\tAA")), 2);
  for (auto t : {u"0", u"", u"10001", u"65536"}) EXPECT_TRUE(IntervalOutOfRange(QString::fromUtf16(t)));
  for (auto t : {u"1", u"10000", u"65537"}) EXPECT_FALSE(IntervalOutOfRange(QString::fromUtf16(t)));
}

// The bytes are length 8, slave 1, start register E9 03, count 0x10, mode 1 and interval 32 00;
// the last byte is 0 whatever reserved holds.
TEST(ModbusMaster, WritePayloadOfTheExample) {
  MyModbusMaster m;
  m.slaveAddress = 1;
  m.startRegister = 1001;
  m.registerCount = 16;
  m.sendMode = 1;
  m.sendIntervalMs = 50;
  m.reserved = 0x5A;   // never written
  EXPECT_EQ(ToBytes(ModbusWritePayload(m)), (Bytes{0x08, 0x01, 0xE9, 0x03, 0x10, 0x01, 0x32, 0x00, 0x00}));
}

// Faults pile up from one step to the next: a nonzero status gives text 1, a wrong code gives text
// 2, and a bad checksum gives text 3 even when the code is also wrong.
TEST(ModbusMaster, WriteResultTextsInTheirOrder) {
  Reply r = Answer(CMD_WRITE_MODBUS_MASTER, {0});
  EXPECT_EQ(ModbusWriteResultText(r), QStringLiteral("Successfully set Modbus RTU master mode！"));
  r = Answer(CMD_WRITE_MODBUS_MASTER, {1});
  EXPECT_EQ(ModbusWriteResultText(r), QStringLiteral("Failed to set Modbus RTU Master mode parameters 失败1！"));
  r.codeOk = false;
  EXPECT_EQ(ModbusWriteResultText(r), QStringLiteral("Failed to set Modbus RTU Master mode parameters2！"));
  r.checksumOk = false;
  EXPECT_EQ(ModbusWriteResultText(r), QStringLiteral("Failed to set Modbus RTU Master mode parameters 3！"));
}

TEST(ModbusMaster, ReadCheckAndRegisterRange) {
  MyModbusMaster m;
  // Start register FF FF is 65535 and the count is 1, which is judged too large; a count of 0 is
  // not.
  EXPECT_EQ(CheckModbusAnswer(Answer(CMD_READ_MODBUS_MASTER, {0, 8, 1, 0xFF, 0xFF, 1, 2, 50, 0, 0}), &m), 0);
  EXPECT_EQ(uint16_t{m.startRegister}, 65535);
  EXPECT_TRUE(RegisterRangeTooLarge(m));
  m.registerCount = 0;
  EXPECT_FALSE(RegisterRangeTooLarge(m));
  MyModbusMaster untouched;
  EXPECT_EQ(CheckModbusAnswer(Answer(CMD_READ_MODBUS_MASTER, {0, 7, 1, 2, 3, 4, 5, 6, 7}), &untouched), 1);
  EXPECT_EQ(untouched.slaveAddress, 0);
}

}  // namespace
}  // namespace dalvo::config
