#pragma once
// Building one trigger command from what a technician knows instead of its
// bytes: a MIDI message, a Modbus RTU write request with its CRC, a text in the
// device's code page, or raw bytes with a check value. The result is an
// ordinary hex command (cmdlist/hex_text.h) that is added to a line's text.
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace dalvo {

using CommandBytes = std::vector<uint8_t>;

// A built command, or why it could not be built (a text for the user).
struct BuiltCommand {
  CommandBytes bytes;
  QString error;

  bool ok() const { return error.isEmpty() && !bytes.empty(); }
};

// --- MIDI ----------------------------------------------------------------------

enum class MidiKind { NoteOn, NoteOff, ControlChange, ProgramChange, AllNotesOff };

// Channel 1..16. NoteOn/NoteOff: data1 the note, data2 the velocity;
// ControlChange: data1 the controller, data2 the value; ProgramChange: data1
// the program (0..127); AllNotesOff takes neither (controller 123, value 0).
BuiltCommand BuildMidi(MidiKind kind, int channel, int data1 = 0, int data2 = 0);

// Note names with C4 = 60 (middle C): "C4", "c#4", "Db4", "C-1" (0) .. "G9"
// (127); a plain number 0..127 is taken as it is. -1 when the text is neither.
int MidiNoteFromText(const QString& text);
// 60 -> "C4", 61 -> "C#4"; an empty text outside 0..127.
QString MidiNoteName(int note);

// --- Modbus RTU -------------------------------------------------------------------

enum class ModbusFunction : uint8_t {
  WriteSingleCoil = 0x05,
  WriteSingleRegister = 0x06,
  WriteMultipleCoils = 0x0F,
  WriteMultipleRegisters = 0x10,
};

// How the user gives the coil or register: as a device manual numbers it
// (holding registers 40001.., or 400001.. with six digits; coils 00001..,
// numbered from 1), numbered from 1, or as the 0-based address of the request.
enum class ModbusAddressForm { ManualNumber, OneBased, ProtocolAddress };

struct ModbusAddress {
  int address = -1;   // 0..65535
  QString error;
  bool ok() const { return error.isEmpty() && address >= 0; }
};
ModbusAddress ModbusProtocolAddress(const QString& text, ModbusAddressForm form, ModbusFunction function);

// The values of a write: coils as 1/0 (or ON/OFF), registers as 0..65535 in
// decimal or with 0x in hex; several separated by blanks or commas. A single
// write takes exactly one value.
struct ModbusValues {
  std::vector<int> values;
  QString error;
  bool ok() const { return error.isEmpty() && !values.empty(); }
};
ModbusValues ParseModbusValues(const QString& text, ModbusFunction function);

// The request with CRC-16/MODBUS appended, low byte first. Slave 1..247.
BuiltCommand BuildModbusWrite(int slave, ModbusFunction function, int address, const std::vector<int>& values);

// The CRC of a request (low byte first on the wire).
uint16_t ModbusCrc(std::span<const uint8_t> bytes);

// --- text ------------------------------------------------------------------------------

enum class LineEnding { None, Cr, Lf, CrLf };

// The text in the device's code page (the text-code converter's), with the
// escapes \r \n \t \\ and \xHH (a raw byte), then the line ending. A character
// the code page cannot hold, an unknown escape or an empty result is an error.
BuiltCommand BuildTextCommand(const QString& text, LineEnding ending);

// --- raw bytes with a check value ---------------------------------------------------------

enum class CheckKind {
  None,
  Sum8,                // sum of the bytes, low 8 bits
  TwosComplementSum,   // 0x100 - sum, low 8 bits (bytes and check add up to 0)
  Xor,                 // XOR of the bytes
  Crc16Modbus,         // CRC-16/MODBUS, low byte first
};

// One command of hex text (no ";") with its check value appended.
BuiltCommand BuildHexWithCheck(const QString& hexText, CheckKind check);

// --- adding the command to a line -----------------------------------------------------------

struct LineAddition {
  QString text;        // the line's text with the command added
  int commandBytes = 0;
  int areaUsed = 0;    // command-area bytes the line then uses (a length byte per command)
  int areaLimit = 0;
  QString error;       // why the command is not added (the line is left as it was)
  bool ok() const { return error.isEmpty(); }
};

// The command added to the line's text, after a ";" when the text holds
// commands already, checked against the line's command-area limit.
LineAddition AddCommandToLine(const QString& lineText, std::span<const uint8_t> command, int cmdAreaLimit,
                              int firmwareVersion);

}  // namespace dalvo
