/*
 * Turns command bytes into a reading a person can follow, and gathers hints about command texts
 * that are probably mistyped. ReadCommandBytes tries the readers in a fixed order: a Modbus RTU
 * request with a matching CRC, then whole MIDI channel messages, then text in the device's code
 * page, then a Modbus-shaped request with a wrong CRC, and finally plain hex. ReadCommandText
 * splits a text at ";" and reads each part on its own. It also packs the whole text into a scratch
 * area only to learn whether it fits, and keeps that packing message as a hint. The helpers share
 * nothing but the CommandReading translation context.
 */
#include "cmdlist/command_reading.h"

#include <QCoreApplication>
#include <array>
#include <optional>

#include "cmdlist/command_builder.h"
#include "cmdlist/hex_text.h"
#include "common/ansi_codec.h"

namespace dalvo {
namespace {

// Exists only to give tr() the "CommandReading" context, which is the same context the
// QT_TRANSLATE_NOOP strings in kRead are registered under.
class CommandReading {
  Q_DECLARE_TR_FUNCTIONS(CommandReading)
};

// Big-endian word from b[at] (high) and b[at + 1] (low); the caller must make sure at + 1 is
// inside the span.
int Word(std::span<const uint8_t> b, size_t at) { return b[at] << 8 | b[at + 1]; }

QString Hex(std::span<const uint8_t> b) { return FormatHexBytes(b.data(), static_cast<int>(b.size())).trimmed(); }

// --- Modbus RTU requests --------------------------------------------------------

struct ModbusReading {
  QString text;      // without the CRC verdict
  bool crcOk = false;
  uint16_t crc = 0;  // the CRC the request should carry
};

// The reading of a request that has the shape of a Modbus RTU request (slave
// 1..247, a read or write function, the length that function gives).
std::optional<ModbusReading> ReadModbus(std::span<const uint8_t> b) {
  const size_t n = b.size();
  // Eight bytes is the shortest request: slave, function, two words and two CRC bytes. Slave 0
  // (broadcast) and slaves above 247 are not read as Modbus.
  if (n < 8 || b[0] < 1 || b[0] > 247) return std::nullopt;
  const int slave = b[0];
  const int address = Word(b, 2);
  const int second = Word(b, 4);   // quantity, or the single value
  ModbusReading r;
  auto from = [&](const QString& what) {
    // Fills %1..%3 and leaves %4 to the caller; the address bytes 00 01 show as "2 (address 1)".
    return what.arg(slave).arg(address + 1).arg(address);
  };
  switch (b[1]) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04: {
      // A read request is exactly 8 bytes, and a count of 0 is not taken as a request.
      if (n != 8 || second == 0) return std::nullopt;
      static const char* const kRead[4] = {
          QT_TRANSLATE_NOOP("CommandReading", "Modbus slave %1 read coils from %2 (address %3), count %4"),
          QT_TRANSLATE_NOOP("CommandReading", "Modbus slave %1 read discrete inputs from %2 (address %3), count %4"),
          QT_TRANSLATE_NOOP("CommandReading", "Modbus slave %1 read holding registers from %2 (address %3), count %4"),
          QT_TRANSLATE_NOOP("CommandReading", "Modbus slave %1 read input registers from %2 (address %3), count %4")};
      // The function code indexes kRead from 0, so 0x03 picks the third text (holding registers).
      r.text = from(CommandReading::tr(kRead[b[1] - 1])).arg(second);
      break;
    }
    case 0x05:
      // A single-coil write carries only FF00 for ON or 0000 for OFF; any other value means the
      // bytes are not this request.
      if (n != 8 || (second != 0xFF00 && second != 0x0000)) return std::nullopt;
      r.text = from(CommandReading::tr("Modbus slave %1 write coil %2 (address %3) = %4"))
                   .arg(second == 0xFF00 ? QStringLiteral("ON") : QStringLiteral("OFF"));
      break;
    case 0x06:
      r.text = n == 8 ? from(CommandReading::tr("Modbus slave %1 write register %2 (address %3) = %4")).arg(second)
                      : QString();
      if (r.text.isEmpty()) return std::nullopt;
      break;
    case 0x0F: {
      const size_t bytes = n > 6 ? b[6] : 0;
      // The byte count at index 6 must equal the coil count rounded up to whole bytes, and the
      // request must be 9 bytes plus the data. For 10 coils: 2 data bytes, 11 bytes in all.
      if (second == 0 || bytes != static_cast<size_t>((second + 7) / 8) || n != 9 + bytes) return std::nullopt;
      QStringList states;
      // Coil i is bit i % 8 of data byte i / 8, least significant bit first.
      for (int i = 0; i < second; ++i) states << QString::number((b[7 + static_cast<size_t>(i / 8)] >> (i % 8)) & 1);
      r.text = from(CommandReading::tr("Modbus slave %1 write coils from %2 (address %3) = %4"))
                   .arg(states.join(u' '));
      break;
    }
    case 0x10: {
      const size_t bytes = n > 6 ? b[6] : 0;
      // Each register takes two bytes, so 3 registers need a byte count of 6 and a total of 15
      // bytes.
      if (second == 0 || bytes != static_cast<size_t>(2 * second) || n != 9 + bytes) return std::nullopt;
      QStringList values;
      for (int i = 0; i < second; ++i) values << QString::number(Word(b, 7 + 2 * static_cast<size_t>(i)));
      r.text = from(CommandReading::tr("Modbus slave %1 write registers from %2 (address %3) = %4"))
                   .arg(values.join(QStringLiteral(", ")));
      break;
    }
    default:
      return std::nullopt;
  }
  // The CRC covers everything but its own last two bytes and is compared low byte first. It is
  // kept so that a wrong CRC can be shown with its expected bytes.
  r.crc = ModbusCrc(b.first(n - 2));
  r.crcOk = b[n - 2] == (r.crc & 0xFF) && b[n - 1] == (r.crc >> 8);
  return r;
}

QString WithCrcVerdict(const ModbusReading& r) {
  if (r.crcOk) return CommandReading::tr("%1, CRC correct").arg(r.text);
  const std::array<uint8_t, 2> should = {static_cast<uint8_t>(r.crc & 0xFF), static_cast<uint8_t>(r.crc >> 8)};
  return CommandReading::tr("%1, CRC wrong (should be %2)").arg(r.text, Hex(should));
}

// --- MIDI ------------------------------------------------------------------------------

QString NoteText(int note) { return QStringLiteral("%1 (%2)").arg(MidiNoteName(note)).arg(note); }

// The reading of bytes that are whole MIDI channel messages, one after the other.
std::optional<QString> ReadMidi(std::span<const uint8_t> b) {
  QStringList messages;
  size_t i = 0;
  while (i < b.size()) {
    const uint8_t status = b[i];
    // Every message must begin with a channel status byte 0x80..0xEF. A leading data byte, running
    // status or a system byte rejects the whole reading.
    if (status < 0x80 || status >= 0xF0) return std::nullopt;
    const uint8_t kind = status & 0xF0;
    // Program change and channel pressure carry one data byte; every other channel message carries
    // two.
    const size_t length = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    if (i + length > b.size()) return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
      if (b[i + k] >= 0x80) return std::nullopt;
    }
    const int ch = (status & 0x0F) + 1;
    const int d1 = b[i + 1];
    const int d2 = length == 3 ? b[i + 2] : 0;
    QString m;
    switch (kind) {
      case 0x80: m = CommandReading::tr("MIDI ch %1 note off %2 velocity %3").arg(ch).arg(NoteText(d1)).arg(d2); break;
      case 0x90: m = CommandReading::tr("MIDI ch %1 note on %2 velocity %3").arg(ch).arg(NoteText(d1)).arg(d2); break;
      case 0xA0: m = CommandReading::tr("MIDI ch %1 key pressure %2 = %3").arg(ch).arg(NoteText(d1)).arg(d2); break;
      case 0xB0:
        // Controller 123 with value 0 is the message BuildMidi writes for AllNotesOff.
        m = d1 == 123 && d2 == 0 ? CommandReading::tr("MIDI ch %1 all notes off").arg(ch)
                                 : CommandReading::tr("MIDI ch %1 control change %2 = %3").arg(ch).arg(d1).arg(d2);
        break;
      case 0xC0: m = CommandReading::tr("MIDI ch %1 program change %2").arg(ch).arg(d1); break;
      case 0xD0: m = CommandReading::tr("MIDI ch %1 channel pressure %2").arg(ch).arg(d1); break;
      // Only 0xE0 (pitch bend) is left here: a 14-bit value with d1 as the low 7 bits, so 00 40
      // reads as 8192.
      default: m = CommandReading::tr("MIDI ch %1 pitch bend %2").arg(ch).arg(d1 | d2 << 7); break;
    }
    messages << m;
    i += length;
  }
  // Reached only for an empty span.
  if (messages.isEmpty()) return std::nullopt;
  return messages.join(QStringLiteral(", "));
}

// --- text ---------------------------------------------------------------------------------

// The bytes as text in the device's code page, when they are one: printable
// characters, blanks and line breaks only, two printable ones at least.
std::optional<QString> ReadText(std::span<const uint8_t> b) {
  if (b.size() < 2) return std::nullopt;
  const QByteArray bytes(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
  const QString text = FromAnsi(bytes);
  bool ok = false;
  // Decoding and then encoding again must give back the very same bytes, so bytes the code page
  // does not map one to one are not shown as text.
  if (ToAnsi(text, &ok) != bytes || !ok) return std::nullopt;
  QString shown;
  int printable = 0;
  for (const QChar c : text) {
    switch (c.unicode()) {
      // Line breaks and tabs are shown as symbols and do not count toward the two printable
      // characters.
      case u'\r': shown += QChar(0x23CE); continue;   // ⏎
      case u'\n': shown += QChar(0x240A); continue;   // ␊
      case u'\t': shown += QChar(0x21E5); continue;   // ⇥
      default: break;
    }
    if (!c.isPrint() || c.unicode() == 0xFFFD) return std::nullopt;
    if (!c.isSpace()) ++printable;
    shown += c;
  }
  // Blanks do not count here, so a single letter with spaces around it stays hex.
  if (printable < 2) return std::nullopt;
  return CommandReading::tr("text \"%1\"").arg(shown);
}

bool IsHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

}  // namespace

QString ReadCommandBytes(std::span<const uint8_t> bytes) {
  const std::optional<ModbusReading> modbus = ReadModbus(bytes);
  // A CRC match is strong evidence, so it wins over every other reading. A Modbus shape with a
  // wrong CRC is tried only after MIDI and text.
  if (modbus && modbus->crcOk) return WithCrcVerdict(*modbus);
  if (auto midi = ReadMidi(bytes)) return *midi;
  if (auto text = ReadText(bytes)) return *text;
  // Modbus-shaped with a wrong CRC: most likely a request typed or copied wrong.
  if (modbus) return WithCrcVerdict(*modbus);
  return CommandReading::tr("hex %1").arg(Hex(bytes));
}

QString CommandTextReading::Text() const {
  QString out = commands.join(QStringLiteral(" ; "));
  if (!hints.isEmpty()) {
    if (!out.isEmpty()) out += u'\n';
    out += hints.join(u' ');
  }
  return out;
}

CommandTextReading ReadCommandText(const QString& text, int cmdAreaLimit, int firmwareVersion) {
  CommandTextReading out;
  uint8_t count = 0;
  std::array<uint8_t, kCmdAreaSize> area{};
  // The packed area is scratch and is thrown away; only the outcome is used, for its message and
  // its error kind.
  const HexOutcome packed = PackCommandText(text, count, area, cmdAreaLimit, firmwareVersion);
  for (const QString& part : text.split(u';')) {
    ByteList list;
    const HexOutcome read = ParseHexBytes(part, list);
    // Parts that are empty or hold an illegal character are skipped, so commands and bytes can
    // hold fewer entries than the text has parts.
    if (!read.ok() || read.total == 0) continue;
    const std::span<const uint8_t> bytes(list.bytes.data(), static_cast<size_t>(read.total));
    out.commands << ReadCommandBytes(bytes);
    out.bytes.emplace_back(bytes.begin(), bytes.end());
  }
  out.hints = OddDigitGroupHints(text);
  if (!packed.ok()) out.hints << packed.message;
  out.illegalCharacters = packed.error == HexError::IllegalCharacters;
  return out;
}

QStringList OddDigitGroupHints(const QString& text) {
  QStringList hints;
  for (qsizetype i = 0; i < text.size();) {
    if (!IsHexDigit(text[i])) {
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < text.size() && IsHexDigit(text[end])) ++end;
    const QString group = text.mid(i, end - i);
    i = end;
    // A group of one digit, or of an even number of digits, is read the way it looks.
    if (group.size() < 3 || group.size() % 2 == 0) continue;
    ByteList list;
    const HexOutcome read = ParseHexBytes(group, list);
    if (!read.ok()) continue;
    const QString readAs = Hex(std::span<const uint8_t>(list.bytes.data(), static_cast<size_t>(read.total)));
    bool decimal = false;
    const int value = group.toInt(&decimal, 10);
    // "127" is read as 12 07 and, as the decimal number 127, gets the suggestion "7F". A group
    // such as "300" or "1A3" gets the two-digit advice instead.
    if (decimal && value <= 0xFF) {
      hints << CommandReading::tr("\"%1\" is read as %2: did you mean %3?")
                   .arg(group, readAs, QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper());
    } else {
      hints << CommandReading::tr("\"%1\" is read as %2: write each byte as two hex digits.").arg(group, readAs);
    }
  }
  return hints;
}

QString CutTextHint(QChar cutAt) {
  return CommandReading::tr("\"%1\" is not a hex digit: to send text, use Build... > Text").arg(cutAt);
}

QString NotTickedHint(int line) {
  return CommandReading::tr("Line %1 holds commands but is not ticked: the device does not send them.").arg(line);
}

}  // namespace dalvo
