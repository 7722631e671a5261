/*
 * Turns user input into the bytes of a single device command and fits those bytes into a line of
 * the command table. The builders cover MIDI messages, Modbus RTU write requests, escaped text,
 * and hex bytes with an appended check value. Each one checks its input and returns a BuiltCommand
 * that holds either the bytes or, through Error, only a translated error text. Helper functions
 * first parse note names, Modbus addresses in three numbering forms, and lists of values.
 * AddCommandToLine then appends the finished bytes to a line's hex text and packs the result to
 * check that the line's command area still holds them.
 */
#include "cmdlist/command_builder.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <array>

#include "cmdlist/hex_text.h"
#include "common/ansi_codec.h"
#include "device/frame.h"

namespace dalvo {
namespace {

// This class exists only to give the translated texts the context "CommandBuilder".
class CommandBuilder {
  Q_DECLARE_TR_FUNCTIONS(CommandBuilder)
};

// Builds a result that holds only an error text and no bytes.
BuiltCommand Error(QString text) {
  BuiltCommand out;
  out.error = std::move(text);
  return out;
}

// 123 is the MIDI control number for All Notes Off. Modbus slave addresses run from 1 to 247.
// Addresses, and an address plus a count, stay within 0..65535.
constexpr int kMaxMidiData = 127;
constexpr uint8_t kMidiAllNotesOff = 123;
constexpr int kMostSlave = 247;
constexpr int kAddressCount = 65536;
// The most values one write request may carry (the protocol's own limits).
constexpr int kMostCoils = 1968;
constexpr int kMostRegisters = 123;

bool IsRegisterFunction(ModbusFunction f) {
  return f == ModbusFunction::WriteSingleRegister || f == ModbusFunction::WriteMultipleRegisters;
}
bool IsSingleWrite(ModbusFunction f) {
  return f == ModbusFunction::WriteSingleCoil || f == ModbusFunction::WriteSingleRegister;
}

// A whole decimal number, or -1 (also for one too large to matter).
qint64 DecimalNumber(const QString& text) {
  // The text is trimmed and may have at most nine characters, each an ASCII digit; other Unicode
  // digits fail the code check. " 007 " gives 7, while "1e3" and "-5" give -1.
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 9) return -1;
  for (const QChar c : t) {
    if (!c.isDigit() || c.unicode() > u'9') return -1;
  }
  return t.toLongLong();
}

// Writes the word big-endian, as Modbus sends it: 0x1234 gives 0x12 then 0x34.
void PushWord(CommandBytes& out, int value) {
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

}  // namespace

// --- MIDI ----------------------------------------------------------------------------

BuiltCommand BuildMidi(MidiKind kind, int channel, int data1, int data2) {
  // Channels 1..16 become 0..15 in the low nibble of the status byte. NoteOn on channel 10 with
  // note 60 and velocity 100 gives 0x99 0x3C 0x64.
  if (channel < 1 || channel > 16) return Error(CommandBuilder::tr("The MIDI channel runs from 1 to 16."));
  const auto ch = static_cast<uint8_t>(channel - 1);
  auto dataOk = [](int v) { return v >= 0 && v <= kMaxMidiData; };
  BuiltCommand out;
  switch (kind) {
    case MidiKind::NoteOn:
    case MidiKind::NoteOff:
    case MidiKind::ControlChange:
      if (!dataOk(data1) || !dataOk(data2)) return Error(CommandBuilder::tr("MIDI values run from 0 to 127."));
      out.bytes = {static_cast<uint8_t>((kind == MidiKind::NoteOn    ? 0x90
                                         : kind == MidiKind::NoteOff ? 0x80
                                                                     : 0xB0) |
                                        ch),
                   static_cast<uint8_t>(data1), static_cast<uint8_t>(data2)};
      return out;
    // A program change carries one data byte, and data2 is ignored.
    case MidiKind::ProgramChange:
      if (!dataOk(data1)) return Error(CommandBuilder::tr("MIDI values run from 0 to 127."));
      out.bytes = {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(data1)};
      return out;
    // Both data values are ignored: this sends control change 123 with value 0.
    case MidiKind::AllNotesOff:
      out.bytes = {static_cast<uint8_t>(0xB0 | ch), kMidiAllNotesOff, 0x00};
      return out;
  }
  return Error(CommandBuilder::tr("Unknown MIDI message."));
}

int MidiNoteFromText(const QString& text) {
  const QString t = text.trimmed();
  const qint64 number = DecimalNumber(t);
  // A plain number is tried first, so "60" is read as note 60. Only 0..127 is accepted.
  if (number >= 0) return number <= kMaxMidiData ? static_cast<int>(number) : -1;
  // Otherwise the text is read as a note name: a letter, an optional # or lowercase b, and an
  // octave of one or two digits that may be negative.
  static const QRegularExpression re(QStringLiteral("^([A-Ga-g])([#b]?)(-?[0-9]{1,2})$"));
  const QRegularExpressionMatch m = re.match(t);
  if (!m.hasMatch()) return -1;
  static constexpr std::array<int, 7> kPitch = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G
  int pitch = kPitch[static_cast<size_t>(m.captured(1).toUpper()[0].unicode() - u'A')];
  if (m.captured(2) == QLatin1String("#")) ++pitch;
  if (m.captured(2) == QLatin1String("b")) --pitch;
  // "C4" gives (4 + 1) * 12 + 0 = 60, and "Bb3" gives 4 * 12 + 11 - 1 = 58. "G9" gives 127, while
  // "Cb-1" (-1) and "G#9" (128) fall outside the range and give -1.
  const int note = (m.captured(3).toInt() + 1) * 12 + pitch;
  return note >= 0 && note <= kMaxMidiData ? note : -1;
}

// The reverse mapping, using sharps only: 60 gives "C4", 0 gives "C-1" and 127 gives "G9". A note
// out of range gives an empty text.
QString MidiNoteName(int note) {
  if (note < 0 || note > kMaxMidiData) return {};
  static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  return QLatin1String(kNames[note % 12]) + QString::number(note / 12 - 1);
}

// --- Modbus RTU ---------------------------------------------------------------------------

uint16_t ModbusCrc(std::span<const uint8_t> bytes) { return Crc16Modbus(bytes.data(), bytes.size()); }

// ProtocolAddress takes 0..65535 as it is, and OneBased subtracts 1. ManualNumber uses the
// function to choose between register and coil numbering.
ModbusAddress ModbusProtocolAddress(const QString& text, ModbusAddressForm form, ModbusFunction function) {
  ModbusAddress out;
  const qint64 n = DecimalNumber(text);
  if (n < 0) {
    out.error = CommandBuilder::tr("\"%1\" is not a number.").arg(text.trimmed());
    return out;
  }
  switch (form) {
    case ModbusAddressForm::ProtocolAddress:
      if (n < kAddressCount) out.address = static_cast<int>(n);
      else out.error = CommandBuilder::tr("An address runs from 0 to 65535.");
      return out;
    case ModbusAddressForm::OneBased:
      if (n >= 1 && n <= kAddressCount) out.address = static_cast<int>(n - 1);
      else out.error = CommandBuilder::tr("A number counted from 1 runs from 1 to 65536.");
      return out;
    case ModbusAddressForm::ManualNumber:
      break;
  }
  // 40010 and 400010 both give register address 9, and 45000 gives 4999. Coil numbers may keep
  // their leading zeros, so 00017 gives address 16.
  if (IsRegisterFunction(function)) {
    // Holding registers: 40001..49999, or 400001..465536 in six-digit manuals.
    if (n >= 40001 && n <= 49999) out.address = static_cast<int>(n - 40001);
    else if (n >= 400001 && n <= 400000 + kAddressCount) out.address = static_cast<int>(n - 400001);
    else out.error = CommandBuilder::tr("A holding register number runs from 40001 to 49999 (or 400001 to 465536).");
    return out;
  }
  // Coils: 00001.. (the leading zeros may be left out).
  if (n >= 1 && n <= kAddressCount) out.address = static_cast<int>(n - 1);
  else out.error = CommandBuilder::tr("A coil number runs from 00001 to 65536.");
  return out;
}

ModbusValues ParseModbusValues(const QString& text, ModbusFunction function) {
  ModbusValues out;
  // Values are split on any run of whitespace and commas, so "1, 0  ON" gives three parts and no
  // empty ones.
  static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
  const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
  const bool coils = !IsRegisterFunction(function);
  for (const QString& p : parts) {
    int value = -1;
    // Coils accept only an exact 1 or 0, or ON or OFF in any letter case, so "01" fails. Registers
    // accept 0x-prefixed hex or decimal up to 0xFFFF, and a bare "0x" fails.
    if (coils) {
      if (p == QLatin1String("1") || p.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0) value = 1;
      if (p == QLatin1String("0") || p.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0) value = 0;
    } else if (p.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
      bool ok = false;
      const uint v = p.mid(2).toUInt(&ok, 16);
      if (ok && v <= 0xFFFF) value = static_cast<int>(v);
    } else {
      const qint64 v = DecimalNumber(p);
      if (v >= 0 && v <= 0xFFFF) value = static_cast<int>(v);
    }
    // The first bad part empties the list and is named in the error, so a partial list is not
    // returned.
    if (value < 0) {
      out.values.clear();
      out.error = coils ? CommandBuilder::tr("\"%1\" is not a coil state (1 or 0, ON or OFF).").arg(p)
                        : CommandBuilder::tr("\"%1\" is not a register value (0 to 65535, or 0x0000 to 0xFFFF).").arg(p);
      return out;
    }
    out.values.push_back(value);
  }
  // An input with no parts is an error. For a single-write function, more than one value clears
  // the list and gives its own error.
  if (out.values.empty()) {
    out.error = CommandBuilder::tr("Enter the value to write.");
  } else if (IsSingleWrite(function) && out.values.size() != 1) {
    out.values.clear();
    out.error = CommandBuilder::tr("This function writes one value.");
  }
  return out;
}

BuiltCommand BuildModbusWrite(int slave, ModbusFunction function, int address, const std::vector<int>& values) {
  if (slave < 1 || slave > kMostSlave) return Error(CommandBuilder::tr("The slave address runs from 1 to 247."));
  if (address < 0 || address >= kAddressCount) return Error(CommandBuilder::tr("An address runs from 0 to 65535."));
  const int count = static_cast<int>(values.size());
  if (count == 0) return Error(CommandBuilder::tr("Enter the value to write."));
  if (IsSingleWrite(function) && count != 1) return Error(CommandBuilder::tr("This function writes one value."));
  // The quantity limits apply only to the multiple writes. The range check then keeps the last
  // address written within 65535: address 65530 with 7 values fails, while 6 values fit.
  const int most = function == ModbusFunction::WriteMultipleCoils ? kMostCoils : kMostRegisters;
  if (!IsSingleWrite(function) && count > most)
    return Error(CommandBuilder::tr("One request writes at most %1 values.").arg(most));
  if (address + count > kAddressCount)
    return Error(CommandBuilder::tr("The values run past the last address, 65535."));

  BuiltCommand out;
  CommandBytes& b = out.bytes;
  // The frame is the slave, the enum's value as the function byte, the start address, the
  // function's data and the CRC.
  b.push_back(static_cast<uint8_t>(slave));
  b.push_back(static_cast<uint8_t>(function));
  PushWord(b, address);
  switch (function) {
    case ModbusFunction::WriteSingleCoil:
      // Any non-zero value turns the coil on, sent as 0xFF00; zero is sent as 0x0000.
      PushWord(b, values[0] != 0 ? 0xFF00 : 0x0000);
      break;
    case ModbusFunction::WriteSingleRegister:
      PushWord(b, values[0]);
      break;
    case ModbusFunction::WriteMultipleCoils: {
      PushWord(b, count);
      // Coil bits go least significant first: value i is bit i % 8 of byte i / 8. The values
      // 1,0,1,1,0,0,0,0,1 give count 9, byte count 2 and the bytes 0x0D 0x01.
      const int byteCount = (count + 7) / 8;
      b.push_back(static_cast<uint8_t>(byteCount));
      CommandBytes bits(static_cast<size_t>(byteCount), 0);
      for (int i = 0; i < count; ++i) {
        if (values[static_cast<size_t>(i)] != 0) bits[static_cast<size_t>(i / 8)] |= static_cast<uint8_t>(1u << (i % 8));
      }
      b.insert(b.end(), bits.begin(), bits.end());
      break;
    }
    case ModbusFunction::WriteMultipleRegisters:
      PushWord(b, count);
      // The byte count is two per register, at most 246 for 123 registers, and each value is
      // big-endian.
      b.push_back(static_cast<uint8_t>(2 * count));
      for (int v : values) PushWord(b, v);
      break;
  }
  // The CRC covers every byte written so far and is appended low byte first, unlike the big-endian
  // fields before it.
  const uint16_t crc = ModbusCrc(b);
  b.push_back(static_cast<uint8_t>(crc & 0xFF));
  b.push_back(static_cast<uint8_t>(crc >> 8));
  return out;
}

// --- text ---------------------------------------------------------------------------------------

namespace {

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  return -1;
}

// Appends the literal text in the code page; false (with the character named
// in *error) when the code page cannot hold one of its characters.
bool AppendInCodePage(const QString& literal, CommandBytes& out, QString* error) {
  if (literal.isEmpty()) return true;
  bool ok = false;
  // The whole literal is encoded at once. Only if that fails is each character encoded alone, with
  // a surrogate pair as one piece, to name the first one that fails. If every piece encodes on its
  // own, a general error is given instead. Nothing is appended when encoding fails.
  const QByteArray encoded = ToAnsi(literal, &ok);
  if (!ok) {
    for (qsizetype i = 0; i < literal.size();) {
      const qsizetype len = literal[i].isHighSurrogate() && i + 1 < literal.size() ? 2 : 1;
      const QString piece = literal.mid(i, len);
      bool pieceOk = false;
      ToAnsi(piece, &pieceOk);
      if (!pieceOk) {
        *error = CommandBuilder::tr("\"%1\" cannot be written in the device's code page (%2).")
                     .arg(piece, AnsiCodePageName());
        return false;
      }
      i += len;
    }
    *error = CommandBuilder::tr("The text cannot be written in the device's code page (%1).").arg(AnsiCodePageName());
    return false;
  }
  out.insert(out.end(), encoded.begin(), encoded.end());
  return true;
}

}  // namespace

BuiltCommand BuildTextCommand(const QString& text, LineEnding ending) {
  BuiltCommand out;
  QString literal;
  QString error;
  // Plain characters collect in literal and are encoded together. Each \xHH first sends the text
  // collected so far through the code page, so the byte order is kept: "A\x80" gives the encoded A
  // and then 0x80.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\\') {
      literal += c;
      continue;
    }
    // A backslash at the very end sees a null next character and gets the unknown-escape error.
    const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
    uint8_t raw = 0;
    switch (next.unicode()) {
      case u'r': literal += u'\r'; ++i; continue;
      case u'n': literal += u'\n'; ++i; continue;
      case u't': literal += u'\t'; ++i; continue;
      case u'\\': literal += u'\\'; ++i; continue;
      case u'x': {
        const int hi = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        const int lo = i + 3 < text.size() ? HexValue(text[i + 3]) : -1;
        if (hi < 0 || lo < 0) return Error(CommandBuilder::tr("\\x takes two hex digits (\\x0D)."));
        raw = static_cast<uint8_t>(hi * 16 + lo);
        // Steps past the x and both digits; the loop's ++i then moves past the last digit.
        i += 3;
        break;
      }
      default:
        return Error(CommandBuilder::tr("Unknown escape \"\\%1\": use \\r, \\n, \\t, \\\\ or \\xHH.").arg(next));
    }
    // A raw byte goes in as it is, not through the code page.
    if (!AppendInCodePage(literal, out.bytes, &error)) return Error(error);
    literal.clear();
    out.bytes.push_back(raw);
  }
  if (!AppendInCodePage(literal, out.bytes, &error)) return Error(error);
  // The line ending goes after the text. An empty text with an ending is a valid command made of
  // just those bytes; only a result with no bytes at all is refused.
  if (ending == LineEnding::Cr || ending == LineEnding::CrLf) out.bytes.push_back(0x0D);
  if (ending == LineEnding::Lf || ending == LineEnding::CrLf) out.bytes.push_back(0x0A);
  if (out.bytes.empty()) return Error(CommandBuilder::tr("Enter the text to send."));
  return out;
}

// --- raw bytes with a check value -------------------------------------------------------------------

BuiltCommand BuildHexWithCheck(const QString& hexText, CheckKind check) {
  ByteList list;
  // Only the first read.total bytes of the list are the ones that were parsed.
  const HexOutcome read = ParseHexBytes(hexText, list);
  if (!read.ok()) return Error(read.message);
  if (read.total == 0) return Error(CommandBuilder::tr("Enter the bytes in hex (55 AA 01)."));
  BuiltCommand out;
  out.bytes.assign(list.bytes.begin(), list.bytes.begin() + read.total);
  // For 55 AA 01 the sum is 0x100, so Sum8 and the two's-complement sum both append 0x00, and XOR
  // appends 0xFE. For 01 02 they append 0x03, 0xFD and 0x03.
  unsigned sum = 0;
  uint8_t x = 0;
  for (uint8_t b : out.bytes) {
    sum += b;
    x ^= b;
  }
  switch (check) {
    case CheckKind::None:
      break;
    case CheckKind::Sum8:
      out.bytes.push_back(static_cast<uint8_t>(sum & 0xFF));
      break;
    case CheckKind::TwosComplementSum:
      // This byte makes the data plus the check byte sum to 0 modulo 256.
      out.bytes.push_back(static_cast<uint8_t>((0x100 - (sum & 0xFF)) & 0xFF));
      break;
    case CheckKind::Xor:
      out.bytes.push_back(x);
      break;
    case CheckKind::Crc16Modbus: {
      const uint16_t crc = ModbusCrc(out.bytes);
      out.bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
      out.bytes.push_back(static_cast<uint8_t>(crc >> 8));
      break;
    }
  }
  return out;
}

// --- adding the command to a line -------------------------------------------------------------------

LineAddition AddCommandToLine(const QString& lineText, std::span<const uint8_t> command, int cmdAreaLimit,
                              int firmwareVersion) {
  LineAddition out;
  out.commandBytes = static_cast<int>(command.size());
  // areaLimit is reported clamped, but PackCommandText gets the unclamped cmdAreaLimit.
  out.areaLimit = std::clamp(cmdAreaLimit, 0, kCmdAreaSize);
  if (command.empty()) {
    out.error = CommandBuilder::tr("There is no command to add.");
    return out;
  }
  uint8_t count = 0;
  std::array<uint8_t, kCmdAreaSize> area{};
  // Packing the current text gives its command count and before.total. A line that does not pack
  // is refused before anything is added to it.
  const HexOutcome before = PackCommandText(lineText, count, area, cmdAreaLimit, firmwareVersion);
  if (!before.ok()) {
    out.error = CommandBuilder::tr("The line's text is not a valid command: %1").arg(before.message);
    return out;
  }
  // areaUsed is the total, plus one byte per existing command, plus one length byte and the bytes
  // of the new command: a total of 7 with 2 commands and a 5-byte command gives 7 + 2 + 1 + 5 =
  // 15. It is set whether or not the command fits.
  out.areaUsed = before.total + count + 1 + out.commandBytes;
  const QString added = FormatHexBytes(command.data(), out.commandBytes);
  // A line with no commands is replaced by the new command's hex.
  if (count == 0) {
    out.text = added;
  } else {
    // The line's text without the separators at its end, then " ;" and the command.
    QString head = lineText;
    // Trailing spaces, CR, LF and semicolons are removed, so "01 02 ; " becomes "01 02" before "
    // ;" and the new hex are added.
    while (!head.isEmpty() && (head.back() == u' ' || head.back() == u'\r' || head.back() == u'\n' || head.back() == u';'))
      head.chop(1);
    out.text = head + QStringLiteral(" ;") + added;
  }
  uint8_t afterCount = 0;
  // The joined text is packed again as the real fit check. If it fails, the error shows areaUsed,
  // areaLimit and the packer's message, and the text is emptied so that no line is returned.
  const HexOutcome after = PackCommandText(out.text, afterCount, area, cmdAreaLimit, firmwareVersion);
  if (!after.ok()) {
    out.error = CommandBuilder::tr("The command does not fit: the line would use %1 of its %2 command-area bytes "
                                   "(each command takes one byte more for its length). %3")
                    .arg(out.areaUsed)
                    .arg(out.areaLimit)
                    .arg(after.message);
    out.text.clear();
  }
  return out;
}

}  // namespace dalvo
