#pragma once
// A trigger line's commands read as a person would: "MIDI ch 1 note on C4 (60)
// velocity 127", "Modbus slave 1 write register 2 (address 1) = 3, CRC correct",
// "text "PWR ON⏎"", otherwise the hex. Beside the reading, hints for texts that
// are probably not what the user meant (a decimal number typed as hex, text cut
// at a letter that is no hex digit, a line that will not fire).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
#include <vector>

namespace dalvo {

// The reading of one command's bytes.
QString ReadCommandBytes(std::span<const uint8_t> bytes);

struct CommandTextReading {
  QStringList commands;              // one reading per command, in text order
  std::vector<std::vector<uint8_t>> bytes;   // ... and the command's bytes
  QStringList hints;                 // what may be wrong with the text
  bool illegalCharacters = false;    // the text holds a character no command text may

  // The readings joined by " ; ", then the hints; empty for a text without commands.
  QString Text() const;
};

// Reads a command text (commands separated by ";"). A text that does not pack
// under the limit gets the packing message as a hint; the commands that can be
// read are still read.
CommandTextReading ReadCommandText(const QString& text, int cmdAreaLimit, int firmwareVersion);

// Hints for groups of an odd number (3 or more) of hex digits: "127" is read as
// 12 07, which is rarely what was meant.
QStringList OddDigitGroupHints(const QString& text);
// The edit cut the text at this character.
QString CutTextHint(QChar cutAt);
// Line (1..32) holds commands but is not ticked: the device never sends them.
QString NotTickedHint(int line);

}  // namespace dalvo
