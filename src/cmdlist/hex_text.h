#pragma once
// Byte commands written as text: pairs of hexadecimal digits separated by
// blanks or line breaks, several commands in one text separated by ";".
//
//   ParseHexBytes     one command (no ";") -> counted byte list
//   PackCommandText   one or more commands -> packed command area of a line
//   FormatHexBytes    bytes -> "55 AA 01 " text
//   FormatCommandArea packed command area -> "55 AA 01 ;55 AA 02 " text
//
// The reading operations show no messages themselves: they return what went
// wrong and the exact text the user is to see (cmdlist/ui/hex_text_ui.h shows it).
#include <QString>
#include <array>
#include <cstdint>
#include <span>

namespace dalvo {

// Room of a line's command area; only the first cmdAreaLimit bytes are used.
constexpr int kCmdAreaSize = 52;
// Most bytes a byte list holds (its count is one byte).
constexpr int kMaxByteListCount = 255;

enum class HexError { None, IllegalCharacters, TooLong, TooManyBytes };

struct HexOutcome {
  int total = 0;                    // bytes read (0 on failure)
  HexError error = HexError::None;
  QString message;                  // text to show the user; empty when none

  bool ok() const { return error == HexError::None; }
};

// A counted byte list: a count byte and room for 255 bytes.
struct ByteList {
  uint8_t count = 0;
  std::array<uint8_t, kMaxByteListCount> bytes{};
};

QString IllegalCharactersText();                 // "Illegal characters!"
QString TooManyBytesText();                      // ParseHexBytes past 255 bytes
// "The command is too long!!..." for the limit and firmware version number.
QString CommandTooLongText(int cmdAreaLimit, int firmwareVersion);

// Reads one command. On success out holds the bytes and their count and total
// is the count. An illegal character (";" included), or a text of more than
// 255 bytes, fails with total 0 and leaves out as it was.
HexOutcome ParseHexBytes(const QString& text, ByteList& out);

// Reads one or more commands into a line's command count and command area,
// under the command-area limit (32 or 52; values above 52 are taken as 52).
// On success both targets are written and total is the sum of the command
// lengths; on failure total is 0 and both targets keep their content. Bytes of
// the area after the last command are left as they were, except for the single
// length byte 0 that a text ending in an empty command places.
HexOutcome PackCommandText(const QString& text, uint8_t& cmdCount,
                           std::span<uint8_t, kCmdAreaSize> cmdArea, int cmdAreaLimit,
                           int firmwareVersion);

// Each byte as two upper-case hex digits and a blank; no bytes give "".
QString FormatHexBytes(const uint8_t* bytes, int count);

// The commands of a packed area joined by ";" (each in FormatHexBytes form).
// The walk never reads past the given area: a command that would run past its
// end ends the text (callers that must detect overruns check the area first,
// see CommandAreaFits).
QString FormatCommandArea(uint8_t cmdCount, std::span<const uint8_t> cmdArea);

// Walks cmdCount commands of the area under the limit. Returns false when a
// length byte or a command's bytes would lie at or past the limit; otherwise
// true with *total the sum of the command lengths.
bool CommandAreaFits(uint8_t cmdCount, std::span<const uint8_t> cmdArea, int cmdAreaLimit,
                     int* total = nullptr);

}  // namespace dalvo
