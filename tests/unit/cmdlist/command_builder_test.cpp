// Building commands (MIDI, Modbus RTU, text, raw bytes with a check value) and
// reading them back, against values worked out independently: MIDI status
// bytes from the MIDI 1.0 message table, Modbus requests with the CRCs printed
// in well-known protocol examples, and a table-driven CRC of the test's own.
#include "cmdlist/command_builder.h"
#include "cmdlist/command_reading.h"

#include <gtest/gtest.h>

#include <QString>
#include <array>
#include <random>

#include "common/ansi_codec.h"

namespace dalvo {
namespace {

using Bytes = std::vector<uint8_t>;

// Blanks are removed before decoding, so test tables can group bytes as "0001 0003".
Bytes FromHex(const char* hex) {
  Bytes out;
  const QByteArray raw = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
  for (char c : raw) out.push_back(static_cast<uint8_t>(c));
  return out;
}

// CRC-16/MODBUS by the usual 256-entry table, written apart from the tool's
// bit-by-bit code.
uint16_t TableCrc(const Bytes& bytes) {
  // Each entry is the byte i pushed through eight shift steps with the reflected polynomial
  // 0xA001; the table is built once, on the first call.
  static const std::array<uint16_t, 256> table = [] {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
      uint16_t v = static_cast<uint16_t>(i);
      for (int k = 0; k < 8; ++k) v = (v & 1) ? static_cast<uint16_t>((v >> 1) ^ 0xA001) : static_cast<uint16_t>(v >> 1);
      t[i] = v;
    }
    return t;
  }();
  // The CRC starts at 0xFFFF. For each byte, the low byte of crc XOR b picks a table entry, which
  // is XORed with crc shifted right by 8.
  uint16_t crc = 0xFFFF;
  for (uint8_t b : bytes) crc = static_cast<uint16_t>((crc >> 8) ^ table[(crc ^ b) & 0xFF]);
  return crc;
}

// The status byte is the message's high nibble plus channel minus 1, so channel 1 gives 0x90 for
// note on and channel 16 gives 0x9F. All notes off is control change 123 (0x7B) with value 0.
TEST(MidiBuilder, StatusBytesFollowTheMessageTable) {
  struct Case {
    MidiKind kind;
    int channel, d1, d2;
    const char* bytes;
  } cases[] = {
      {MidiKind::NoteOn, 1, 60, 127, "90 3C 7F"},
      {MidiKind::NoteOn, 16, 0, 1, "9F 00 01"},
      {MidiKind::NoteOff, 10, 36, 0, "89 24 00"},
      {MidiKind::ControlChange, 16, 7, 100, "BF 07 64"},
      {MidiKind::ProgramChange, 2, 5, 99, "C1 05"},   // the second value is not used
      {MidiKind::AllNotesOff, 3, 99, 99, "B2 7B 00"},
  };
  for (const auto& c : cases) {
    const BuiltCommand b = BuildMidi(c.kind, c.channel, c.d1, c.d2);
    EXPECT_TRUE(b.ok()) << c.bytes;
    EXPECT_EQ(b.bytes, FromHex(c.bytes));
  }
  // Channels 0 and 17 fall outside 1 to 16, and data values 128 and -1 fall outside 0 to 127. A
  // refusal must carry an error text and no bytes.
  for (auto [channel, d1, d2] : {std::array{0, 60, 1}, std::array{17, 60, 1}, std::array{1, 128, 1},
                                 std::array{1, 60, -1}}) {
    const BuiltCommand b = BuildMidi(MidiKind::NoteOn, channel, d1, d2);
    EXPECT_FALSE(b.ok()) << channel << " " << d1 << " " << d2;
    EXPECT_FALSE(b.error.isEmpty());
    EXPECT_TRUE(b.bytes.empty());
  }
}

// Notes number as (octave + 1) * 12 + pitch class, so A4 = 5 * 12 + 9 = 69, and B#3 rolls over to
// 60. Names that resolve below 0 or above 127 give -1, and bare numbers 0 to 127 are accepted with
// blanks trimmed.
TEST(MidiBuilder, NoteNamesUseC4AsMiddleC) {
  struct Case {
    const char* text;
    int note;
  } cases[] = {{"C4", 60}, {"c4", 60},  {"C#4", 61}, {"Db4", 61}, {"A4", 69},  {"bb3", 58}, {"B#3", 60},
               {"Cb4", 59}, {"C-1", 0}, {"G9", 127}, {"G#9", -1}, {"Cb-1", -1}, {"60", 60}, {" 127 ", 127},
               {"128", -1}, {"H4", -1}, {"C", -1},   {"", -1},    {"C44", -1}};
  for (const auto& c : cases) EXPECT_EQ(MidiNoteFromText(QString::fromLatin1(c.text)), c.note) << c.text;
  EXPECT_EQ(MidiNoteName(60), "C4");
  EXPECT_EQ(MidiNoteName(61), "C#4");
  EXPECT_EQ(MidiNoteName(0), "C-1");
  EXPECT_EQ(MidiNoteName(127), "G9");
  EXPECT_EQ(MidiNoteName(128), "");
  // Every note number from 0 to 127 must survive being named and then parsed.
  for (int n = 0; n <= 127; ++n) EXPECT_EQ(MidiNoteFromText(MidiNoteName(n)), n);
}

// A request is the slave, the function code, the address big-endian, the value or count, then the
// CRC low byte first; "980B" is the CRC 0x0B98.
TEST(ModbusBuilder, RequestsMatchPublishedExamples) {
  struct Case {
    int slave;
    ModbusFunction function;
    int address;
    std::vector<int> values;
    const char* request;
  } cases[] = {
      // The example: slave 1, register 2 (address 1) = 3.
      {1, ModbusFunction::WriteSingleRegister, 1, {3}, "01 06 0001 0003 980B"},
      // The request examples of the Modbus function references (slave 17).
      {17, ModbusFunction::WriteSingleCoil, 172, {1}, "11 05 00AC FF00 4E8B"},
      {17, ModbusFunction::WriteSingleRegister, 1, {3}, "11 06 0001 0003 9A9B"},
      {17, ModbusFunction::WriteMultipleCoils, 19, {1, 0, 1, 1, 0, 0, 1, 1, 1, 0}, "11 0F 0013 000A 02 CD01 BF0B"},
      {17, ModbusFunction::WriteMultipleRegisters, 1, {0x000A, 0x0102}, "11 10 0001 0002 04 000A 0102 C6F0"},
  };
  for (const auto& c : cases) {
    const BuiltCommand b = BuildModbusWrite(c.slave, c.function, c.address, c.values);
    ASSERT_TRUE(b.ok()) << c.request << ": " << b.error.toStdString();
    EXPECT_EQ(b.bytes, FromHex(c.request));
  }
  // Coil OFF is 0x0000, so the value's high byte at index 4 is 0x00, where ON would give 0xFF.
  EXPECT_EQ(BuildModbusWrite(1, ModbusFunction::WriteSingleCoil, 0, {0}).bytes.at(4), 0x00);

  // Random requests: the CRC the builder appends is the table CRC, low byte first.
  std::mt19937 random(32);
  for (int i = 0; i < 200; ++i) {
    const int count = 1 + static_cast<int>(random() % 20);
    std::vector<int> values(static_cast<size_t>(count));
    for (int& v : values) v = static_cast<int>(random() % 65536);
    const BuiltCommand b =
        BuildModbusWrite(1 + static_cast<int>(random() % 247), ModbusFunction::WriteMultipleRegisters,
                         static_cast<int>(random() % 60000), values);
    ASSERT_TRUE(b.ok());
    const Bytes body(b.bytes.begin(), b.bytes.end() - 2);
    EXPECT_EQ(b.bytes[b.bytes.size() - 2], TableCrc(body) & 0xFF);
    EXPECT_EQ(b.bytes.back(), TableCrc(body) >> 8);
  }
}

// Refused: slaves 0 and 248, which lie outside 1 to 247; an address past 65535; no value; two
// values for a single register; registers 65535 and 65536, where the second does not exist; and
// 124 registers, one more than the 123 a write-multiple-registers request may carry.
TEST(ModbusBuilder, RefusesWhatNoRequestCanCarry) {
  struct Case {
    int slave;
    ModbusFunction function;
    int address;
    std::vector<int> values;
  } cases[] = {
      {0, ModbusFunction::WriteSingleRegister, 1, {3}},      // broadcast: no slave answers or is named
      {248, ModbusFunction::WriteSingleRegister, 1, {3}},
      {1, ModbusFunction::WriteSingleRegister, 65536, {3}},
      {1, ModbusFunction::WriteSingleRegister, 1, {}},
      {1, ModbusFunction::WriteSingleRegister, 1, {3, 4}},
      {1, ModbusFunction::WriteMultipleRegisters, 65535, {1, 2}},   // past the last address
      {1, ModbusFunction::WriteMultipleRegisters, 0, std::vector<int>(124, 1)},
  };
  for (const auto& c : cases) {
    const BuiltCommand b = BuildModbusWrite(c.slave, c.function, c.address, c.values);
    EXPECT_FALSE(b.ok()) << c.slave << " " << c.address;
    EXPECT_FALSE(b.error.isEmpty());
  }
}

// For registers, manual numbers start with 4: five digits subtract 40001 and six digits subtract
// 400001, so 40002 gives 1 and 465536 gives 65535. Other ranges, such as 30001 or a bare 2, are
// refused for register writes, while coil numbers count from 1. OneBased subtracts 1 from 1 to
// 65536, and ProtocolAddress takes decimal 0 to 65535 as written.
TEST(ModbusBuilder, AddressAsTheManualNumbersIt) {
  using F = ModbusFunction;
  using A = ModbusAddressForm;
  struct Case {
    const char* text;
    A form;
    F function;
    int address;   // -1: refused
  } cases[] = {
      {"40002", A::ManualNumber, F::WriteSingleRegister, 1},
      {"40001", A::ManualNumber, F::WriteMultipleRegisters, 0},
      {"49999", A::ManualNumber, F::WriteSingleRegister, 9998},
      {"400001", A::ManualNumber, F::WriteSingleRegister, 0},
      {"465536", A::ManualNumber, F::WriteSingleRegister, 65535},
      {"30001", A::ManualNumber, F::WriteSingleRegister, -1},   // an input register: not writable
      {"2", A::ManualNumber, F::WriteSingleRegister, -1},
      {"00001", A::ManualNumber, F::WriteSingleCoil, 0},
      {"173", A::ManualNumber, F::WriteMultipleCoils, 172},
      {"0", A::ManualNumber, F::WriteSingleCoil, -1},
      {"2", A::OneBased, F::WriteSingleRegister, 1},
      {"65536", A::OneBased, F::WriteSingleCoil, 65535},
      {"0", A::OneBased, F::WriteSingleRegister, -1},
      {"0", A::ProtocolAddress, F::WriteSingleRegister, 0},
      {"65535", A::ProtocolAddress, F::WriteSingleRegister, 65535},
      {"65536", A::ProtocolAddress, F::WriteSingleRegister, -1},
      {"-1", A::ProtocolAddress, F::WriteSingleRegister, -1},
      {"0x10", A::ProtocolAddress, F::WriteSingleRegister, -1},
      {"", A::OneBased, F::WriteSingleRegister, -1},
  };
  for (const auto& c : cases) {
    const ModbusAddress a = ModbusProtocolAddress(QString::fromLatin1(c.text), c.form, c.function);
    EXPECT_EQ(a.ok() ? a.address : -1, c.address) << c.text;
    // An error text appears exactly when the address is refused.
    EXPECT_EQ(a.error.isEmpty(), c.address >= 0) << c.text;
  }
}

// Register values take decimal or 0x hex, separated by commas or blanks, from 0 to 65535, and a
// single-register write takes one value only. Coils take 1, 0, ON or OFF in any case, and any
// other number is refused.
TEST(ModbusBuilder, ValuesOfCoilsAndRegisters) {
  using F = ModbusFunction;
  struct Case {
    const char* text;
    F function;
    std::vector<int> values;   // empty: refused
  } cases[] = {
      {"3", F::WriteSingleRegister, {3}},
      {"0xFFFF", F::WriteSingleRegister, {65535}},
      {"10, 258", F::WriteMultipleRegisters, {10, 258}},
      {" 0x000A 0x0102 ", F::WriteMultipleRegisters, {10, 258}},
      {"65536", F::WriteSingleRegister, {}},
      {"-1", F::WriteSingleRegister, {}},
      {"3 4", F::WriteSingleRegister, {}},
      {"", F::WriteMultipleRegisters, {}},
      {"ON", F::WriteSingleCoil, {1}},
      {"1 0 on OFF", F::WriteMultipleCoils, {1, 0, 1, 0}},
      {"2", F::WriteSingleCoil, {}},
  };
  for (const auto& c : cases) {
    const ModbusValues v = ParseModbusValues(QString::fromLatin1(c.text), c.function);
    EXPECT_EQ(v.values, c.values) << c.text;
    EXPECT_EQ(v.ok(), !c.values.empty()) << c.text;
    EXPECT_EQ(v.error.isEmpty(), !c.values.empty()) << c.text;
  }
}

// The code page is global state, so each test saves it in SetUp and restores it in TearDown to
// keep the tests independent.
class CodePage : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = AnsiCodePageName(); }
  void TearDown() override { SetAnsiCodePageName(saved_); }
  QString saved_;
};

TEST_F(CodePage, TextWithEscapesAndLineEndings) {
  struct Case {
    const char* codePage;
    QString text;
    LineEnding ending;
    const char* bytes;
  } cases[] = {
      {"US-ASCII", "PWR ON", LineEnding::Cr, "50 57 52 20 4F 4E 0D"},
      {"US-ASCII", "PWR ON", LineEnding::None, "50 57 52 20 4F 4E"},
      {"US-ASCII", "AT", LineEnding::CrLf, "41 54 0D 0A"},
      {"US-ASCII", "AT", LineEnding::Lf, "41 54 0A"},
      {"US-ASCII", "a\\tb\\r\\n", LineEnding::None, "61 09 62 0D 0A"},
      {"US-ASCII", "\\\\x", LineEnding::None, "5C 78"},
      {"US-ASCII", "\\x02GO\\x03", LineEnding::None, "02 47 4F 03"},
      // \xHH is a byte as it is, also one that is no character of the code page.
      {"US-ASCII", "\\xFF\\xfe", LineEnding::None, "FF FE"},
      // GBK: the text-code converter's example, each Chinese character two bytes.
      {"GBK", QString::fromUtf8("禾岚512"), LineEnding::None, "BA CC E1 B0 35 31 32"},
      {"GBK", QString::fromUtf8("灯\\r"), LineEnding::Lf, "B5 C6 0D 0A"},
  };
  for (const auto& c : cases) {
    SetAnsiCodePageName(QString::fromLatin1(c.codePage));
    const BuiltCommand b = BuildTextCommand(c.text, c.ending);
    EXPECT_TRUE(b.ok()) << c.text.toStdString() << ": " << b.error.toStdString();
    EXPECT_EQ(b.bytes, FromHex(c.bytes)) << c.text.toStdString();
  }
}

// The error texts name a character with no encoding together with the code page, a backslash not
// followed by a known escape (also at the very end of the text), and an \x without two hex digits.
// Empty text with no line ending is refused.
TEST_F(CodePage, TextThatCannotBeSentSaysWhy) {
  struct Case {
    const char* codePage;
    QString text;
    const char* says;
  } cases[] = {
      {"US-ASCII", QString::fromUtf8("café"), "\"é\" cannot be written in the device's code page (US-ASCII)."},
      {"GBK", QString::fromUtf8("ok 😀"), "cannot be written in the device's code page (GBK)"},
      {"GBK", "\\q", "Unknown escape \"\\q\""},
      {"GBK", "\\x4", "\\x takes two hex digits"},
      {"GBK", "\\xG0", "\\x takes two hex digits"},
      {"GBK", "end\\", "Unknown escape"},
      {"GBK", "", "Enter the text to send."},
  };
  for (const auto& c : cases) {
    SetAnsiCodePageName(QString::fromLatin1(c.codePage));
    const BuiltCommand b = BuildTextCommand(c.text, LineEnding::None);
    EXPECT_FALSE(b.ok()) << c.text.toStdString();
    EXPECT_TRUE(b.error.contains(QString::fromUtf8(c.says))) << b.error.toStdString();
  }
  // With a line ending, empty text is allowed and gives the ending alone.
  EXPECT_EQ(BuildTextCommand("", LineEnding::Cr).bytes, FromHex("0D"));
}

// The input "55aa01 ff" reads as 55 AA 01 FF whatever its case and spacing. XOR: 55^AA = FF, FF^01
// = FE, FE^FF = 01. The CRC 0x1870 is appended low byte first, as 70 18.
TEST(HexWithCheck, CheckValuesCloseTheSum) {
  struct Case {
    CheckKind check;
    const char* appended;
  } cases[] = {
      {CheckKind::None, ""},
      {CheckKind::Sum8, "FF"},               // 55 + AA + 01 + FF = 1FF
      {CheckKind::TwosComplementSum, "01"},  // 1FF + 01 = 200: the low byte is 0
      {CheckKind::Xor, "01"},
      {CheckKind::Crc16Modbus, "70 18"},
  };
  const Bytes data = FromHex("55 AA 01 FF");
  // Pins the test's own CRC first, so a fault there is not reported against the builder.
  const uint16_t crc = TableCrc(data);
  ASSERT_EQ(crc, 0x1870);
  for (const auto& c : cases) {
    const BuiltCommand b = BuildHexWithCheck("55aa01 ff", c.check);
    ASSERT_TRUE(b.ok()) << b.error.toStdString();
    Bytes expected = data;
    const Bytes tail = FromHex(c.appended);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(b.bytes, expected) << c.appended;
  }
  // The two's-complement sum of bytes that add up to 0 mod 256 is 00.
  EXPECT_EQ(BuildHexWithCheck("80 80", CheckKind::TwosComplementSum).bytes, FromHex("80 80 00"));
  // Refused: no bytes at all, a ";" (only one command is built), commas, and a 0x prefix.
  for (const char* bad : {"", "  ", "55;AA", "55,AA", "0x55"}) {
    const BuiltCommand b = BuildHexWithCheck(QString::fromLatin1(bad), CheckKind::Sum8);
    EXPECT_FALSE(b.ok()) << bad;
    EXPECT_FALSE(b.error.isEmpty()) << bad;
  }
}

// areaUsed counts each command plus its length byte. An empty line with the 3-byte note uses 1 + 3
// = 4; 27 bytes give 28 + 4 = 32, which fits 32, while 28 bytes give 29 + 4 = 33, which needs the
// 52-byte area. Empty pieces of the old line are dropped, and its commands are reformatted before
// " ;" and the new command.
TEST(AddCommandToLine, AppendsAfterASemicolonWithinTheLimit) {
  const Bytes note = FromHex("90 3C 7F");
  const QString bytes27 = QString("01 ").repeated(27), bytes28 = QString("01 ").repeated(28);
  struct Case {
    QString line;
    int limit;
    QString text;   // empty: refused
    int areaUsed;
  } cases[] = {
      {"", 32, "90 3C 7F ", 4},
      {" ;; ", 32, "90 3C 7F ", 4},
      {"55 AA 01 ", 32, "55 AA 01 ;90 3C 7F ", 8},
      {"55;;  ", 32, "55 ;90 3C 7F ", 6},
      {"55 AA 01 ;55 AA 02 ", 32, "55 AA 01 ;55 AA 02 ;90 3C 7F ", 12},
      // 27 bytes and their length byte, then 3 + 1: exactly 32.
      {bytes27, 32, bytes27.chopped(1) + " ;90 3C 7F ", 32},
      {bytes28, 32, "", 33},
      {bytes28, 52, bytes28.chopped(1) + " ;90 3C 7F ", 33},
  };
  for (const auto& c : cases) {
    // The fourth argument is the firmware version: 15 goes with the 52-byte limit and 14 with the
    // 32-byte one.
    const LineAddition a = AddCommandToLine(c.line, note, c.limit, c.limit == 52 ? 15 : 14);
    SCOPED_TRACE(c.line.toStdString());
    EXPECT_EQ(a.areaUsed, c.areaUsed);
    EXPECT_EQ(a.commandBytes, 3);
    EXPECT_EQ(a.areaLimit, c.limit);
    EXPECT_EQ(a.ok(), !c.text.isEmpty());
    EXPECT_EQ(a.text, c.text);
    // Only the 28-byte case under 32 reaches here; the error names the would-be use and the limit.
    if (!a.ok()) {
      EXPECT_TRUE(a.error.startsWith("The command does not fit: the line would use 33 of its 32 command-area bytes"))
          << a.error.toStdString();
    }
  }
  const LineAddition illegal = AddCommandToLine("55,AA", note, 32, 14);
  EXPECT_FALSE(illegal.ok());
  EXPECT_EQ(illegal.error, "The line's text is not a valid command: Illegal characters!");
  // A command with no bytes is refused even when the line itself is valid.
  EXPECT_FALSE(AddCommandToLine("55", {}, 32, 14).ok());
}

// Readings cover MIDI, Modbus and text in the GBK code page, and fall back to "hex" when no kind
// matches in full. Pitch bend takes the second byte as the low 7 bits: (0x40 << 7) + 0 = 8192.
// Modbus register and coil numbers read as address + 1, and the CRC is checked, with the expected
// bytes shown when it is wrong. CR and LF show as ⏎ and ␊.
TEST(CommandReading, ReadsEachKindAsAPersonWould) {
  SetAnsiCodePageName("GBK");
  struct Case {
    const char* hex;
    QString reading;
  } cases[] = {
      {"90 3C 7F", "MIDI ch 1 note on C4 (60) velocity 127"},
      {"8F 45 40", "MIDI ch 16 note off A4 (69) velocity 64"},
      {"B0 7B 00", "MIDI ch 1 all notes off"},
      {"B1 07 64", "MIDI ch 2 control change 7 = 100"},
      {"C0 05", "MIDI ch 1 program change 5"},
      {"E0 00 40", "MIDI ch 1 pitch bend 8192"},
      {"90 3C 7F 80 3C 00", "MIDI ch 1 note on C4 (60) velocity 127, MIDI ch 1 note off C4 (60) velocity 0"},
      {"01 06 00 01 00 03 98 0B", "Modbus slave 1 write register 2 (address 1) = 3, CRC correct"},
      {"01 06 00 01 00 03 0B 98", "Modbus slave 1 write register 2 (address 1) = 3, CRC wrong (should be 98 0B)"},
      {"11 05 00 AC FF 00 4E 8B", "Modbus slave 17 write coil 173 (address 172) = ON, CRC correct"},
      {"11 0F 00 13 00 0A 02 CD 01 BF 0B",
       "Modbus slave 17 write coils from 20 (address 19) = 1 0 1 1 0 0 1 1 1 0, CRC correct"},
      {"11 10 00 01 00 02 04 00 0A 01 02 C6 F0",
       "Modbus slave 17 write registers from 2 (address 1) = 10, 258, CRC correct"},
      {"01 03 00 00 00 0A C5 CD", "Modbus slave 1 read holding registers from 1 (address 0), count 10, CRC correct"},
      {"50 57 52 20 4F 4E 0D", QString::fromUtf8("text \"PWR ON⏎\"")},
      {"41 54 0D 0A", QString::fromUtf8("text \"AT⏎␊\"")},
      {"BA CC E1 B0 35 31 32", QString::fromUtf8("text \"禾岚512\"")},
      {"55 AA 01", "hex 55 AA 01"},
      {"0D", "hex 0D"},
      {"90 3C", "hex 90 3C"},          // a note-on without its velocity
      {"01 06 00 01 00", "hex 01 06 00 01 00"},
  };
  for (const auto& c : cases) {
    const Bytes b = FromHex(c.hex);
    EXPECT_EQ(ReadCommandBytes(b), c.reading) << c.hex;
  }
  // What the builders make reads back as what was asked for.
  EXPECT_EQ(ReadCommandBytes(BuildMidi(MidiKind::ProgramChange, 16, 127).bytes), "MIDI ch 16 program change 127");
  EXPECT_EQ(ReadCommandBytes(BuildModbusWrite(247, ModbusFunction::WriteSingleCoil, 0, {0}).bytes),
            "Modbus slave 247 write coil 1 (address 0) = OFF, CRC correct");
}

// The line is split at ";" with empty pieces dropped. Text joins the readings with " ; " and puts
// each hint on its own line after them.
TEST(CommandReading, LineReadingAndHints) {
  const CommandTextReading r = ReadCommandText("90 3C 7F;01 06 00 01 00 03 98 0B;;", 32, 14);
  EXPECT_EQ(r.commands, (QStringList{"MIDI ch 1 note on C4 (60) velocity 127",
                                     "Modbus slave 1 write register 2 (address 1) = 3, CRC correct"}));
  EXPECT_TRUE(r.hints.isEmpty());
  EXPECT_EQ(r.Text(), "MIDI ch 1 note on C4 (60) velocity 127 ; "
                      "Modbus slave 1 write register 2 (address 1) = 3, CRC correct");

  // "127" is an odd digit group, so it is read as 12 07, and the hint offers the hex form of
  // decimal 127.
  const CommandTextReading typedDecimal = ReadCommandText("90 60 127", 32, 14);
  EXPECT_EQ(typedDecimal.commands, QStringList{"hex 90 60 12 07"});
  EXPECT_EQ(typedDecimal.hints, QStringList{"\"127\" is read as 12 07: did you mean 7F?"});
  EXPECT_EQ(typedDecimal.Text(), "hex 90 60 12 07\n\"127\" is read as 12 07: did you mean 7F?");

  // 32 bytes need 33 with their length byte, past the 32 limit, so the reading adds the too-long
  // hint.
  const CommandTextReading tooLong = ReadCommandText(QString("01 ").repeated(32), 32, 14);
  ASSERT_EQ(tooLong.hints.size(), 1);
  EXPECT_TRUE(tooLong.hints[0].startsWith("The command is too long!!"));
  EXPECT_EQ(ReadCommandText("  ;; ", 32, 14).Text(), "");
}

// Only digit groups of odd length above 1 get a hint. The "did you mean" form appears when the
// group reads as a decimal up to 255 (100 is 0x64); other groups ("999", "ABC", "12345") get the
// two-hex-digits advice. Lone digits and even groups give none.
TEST(CommandReading, OddDigitGroupHints) {
  struct Case {
    const char* text;
    QStringList hints;
  } cases[] = {
      {"90 60 127", {"\"127\" is read as 12 07: did you mean 7F?"}},
      {"255 0", {"\"255\" is read as 25 05: did you mean FF?"}},
      {"ABC", {"\"ABC\" is read as AB 0C: write each byte as two hex digits."}},
      {"999", {"\"999\" is read as 99 09: write each byte as two hex digits."}},
      {"100;12345", {"\"100\" is read as 10 00: did you mean 64?",
                     "\"12345\" is read as 12 34 05: write each byte as two hex digits."}},
      {"5 A", {}},
      {"55AA01", {}},
      {"55 AA 01", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(OddDigitGroupHints(QString::fromLatin1(c.text)), c.hints) << c.text;
  // CutTextHint names the character that is not a hex digit and points to the text builder;
  // NotTickedHint names the line number as it is given.
  EXPECT_EQ(CutTextHint(u'P'), "\"P\" is not a hex digit: to send text, use Build... > Text");
  EXPECT_EQ(NotTickedHint(5), "Line 5 holds commands but is not ticked: the device does not send them.");
}

}  // namespace
}  // namespace dalvo
