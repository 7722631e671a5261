/*
 * Tests the hex text layer under the command list. ParseHexBytes turns one text into at most 255
 * bytes. PackCommandText splits a line at ";" and packs each command, as a length byte followed by
 * its bytes, into a command area within a limit. FormatHexBytes and FormatCommandArea turn bytes
 * back into text, and CommandAreaFits checks a packed area against a limit. On any refusal the
 * target bytes must stay as they were, and the outcome carries an error kind, a message and a byte
 * total.
 */
#include "cmdlist/hex_text.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace dalvo {
namespace {

using Bytes = std::vector<uint8_t>;

// The too-long texts expected for versions 0 and 14 and for versions 15 and 17 in these tests;
// both are checked word for word.
const QString kOldTooLong =
    "The command is too long!!You can upgrade to V1.5, Supports up to 51 bytes;The current "
    "version supports MaxLen=31 Bytes";
const QString kNewTooLong = "The command is too long!!Supports up to 51 bytes,V1.5 MaxLen=51 Bytes";

// A text of n bytes "01 02 03 ..." (values wrap at 256).
QString Command(int n, int first = 1) {
  QString t;
  for (int i = 0; i < n; ++i) t += QStringLiteral("%1 ").arg((first + i) & 0xFF, 2, 16, QLatin1Char('0'));
  return t;
}

// The count 0xEE and the fill 0xCC mark bytes that nothing has written, so a test can see what a
// call changed.
struct Line {
  uint8_t count = 0xEE;
  std::array<uint8_t, kCmdAreaSize> area;
  Line() { area.fill(0xCC); }
  Bytes Used(int n) const { return Bytes(area.begin(), area.begin() + n); }
};

// Digits pair up greedily, and a leftover digit is a byte on its own ("ABC" gives AB 0C). Blanks,
// CR and LF separate bytes. out.count is preset to 9, so even the empty case proves it is
// overwritten.
TEST(ParseHexBytes, ReadsPairsLoneDigitsAndSeparators) {
  struct Case {
    const char* text;
    Bytes bytes;
  } cases[] = {
      {"55 AA 01", {0x55, 0xAA, 0x01}},
      {"55aa01", {0x55, 0xAA, 0x01}},
      {"5 A", {0x05, 0x0A}},
      {"ABC", {0xAB, 0x0C}},
      {"  \r\n12\n3\r", {0x12, 0x03}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& c : cases) {
    ByteList out;
    out.count = 9;
    const HexOutcome r = ParseHexBytes(QString::fromLatin1(c.text), out);
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(r.total, static_cast<int>(c.bytes.size()));
    EXPECT_EQ(out.count, c.bytes.size());
    EXPECT_EQ(Bytes(out.bytes.begin(), out.bytes.begin() + out.count), c.bytes);
  }
}

// Commas, tabs, "x", ";", full-width letters and G are all illegal, and the byte list must keep
// its old count and bytes.
TEST(ParseHexBytes, IllegalCharacterLeavesOutputUnchanged) {
  for (const QString& text : {QString("55,AA"), QString("55\tAA"), QString("0x55"), QString("55;AA"),
                             QString::fromUtf8("55 ＡＡ"), QString("55 G")}) {
    ByteList out;
    out.count = 2;
    out.bytes[0] = 0x11;
    out.bytes[1] = 0x22;
    const HexOutcome r = ParseHexBytes(text, out);
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(r.error, HexError::IllegalCharacters);
    EXPECT_EQ(r.message, "Illegal characters!");
    EXPECT_EQ(r.total, 0);
    EXPECT_EQ(out.count, 2);
    EXPECT_EQ(out.bytes[0], 0x11);
    EXPECT_EQ(out.bytes[1], 0x22);
  }
}

TEST(ParseHexBytes, TakesAtMost255BytesAndRefusesMore) {
  ByteList out;
  HexOutcome r = ParseHexBytes(Command(255), out);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.total, 255);
  EXPECT_EQ(out.count, 255);
  // Command(255) ends with (1 + 254) & 0xFF = 0xFF.
  EXPECT_EQ(out.bytes[254], 0xFF);

  // One more byte, ended by a separator, a pair or a lone digit at the end.
  for (const QString& text : {Command(256), Command(255) + "1", Command(255) + "12"}) {
    ByteList kept;
    kept.count = 1;
    kept.bytes[0] = 0x42;
    r = ParseHexBytes(text, kept);
    EXPECT_EQ(r.error, HexError::TooManyBytes);
    EXPECT_EQ(r.message, TooManyBytesText());
    EXPECT_EQ(r.total, 0);
    EXPECT_EQ(kept.count, 1);
    EXPECT_EQ(kept.bytes[0], 0x42);
  }
}

// Each command is stored as its length byte, then its bytes, and count is the number of non-empty
// commands. A trailing ";" leaves an empty final command that takes a 0 length byte but is not
// counted, and text with no commands writes a single 0.
TEST(PackCommandText, PacksCommandsInTextOrder) {
  struct Case {
    const char* text;
    uint8_t count;
    int total;
    Bytes area;   // the first bytes of the area after packing
  } cases[] = {
      {"55 AA 01;55 AA 02", 2, 6, {3, 0x55, 0xAA, 0x01, 3, 0x55, 0xAA, 0x02}},
      {"55aa01", 1, 3, {3, 0x55, 0xAA, 0x01}},
      {"55 AA 01", 1, 3, {3, 0x55, 0xAA, 0x01}},
      {"5;6", 2, 2, {1, 0x05, 1, 0x06}},
      {";;55;;", 1, 1, {1, 0x55, 0x00}},           // empty final command: length byte 0
      {"55 AA 01 ;55 AA 02 ", 2, 6, {3, 0x55, 0xAA, 0x01, 3, 0x55, 0xAA, 0x02}},
      {"   ", 0, 0, {0x00}},
      {";", 0, 0, {0x00}},
      {" ; ; ", 0, 0, {0x00}},
  };
  for (const auto& c : cases) {
    Line line;
    const HexOutcome r = PackCommandText(QString::fromLatin1(c.text), line.count, line.area, 32, 0);
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(r.total, c.total);
    EXPECT_EQ(line.count, c.count);
    EXPECT_EQ(line.Used(static_cast<int>(c.area.size())), c.area);
    // Bytes after what was placed are not cleared.
    EXPECT_EQ(line.area[c.area.size()], 0xCC);
  }
}

// A command needs 1 + n area bytes. Under 32, 1 + 31 = 32 fits and 1 + 32 does not, and 16 + 16
// fits while 16 + 17 does not; under 52, 1 + 51 fits. The version only picks the message: the
// older text for 0 and 14, the newer one for 15 and 17.
TEST(PackCommandText, LimitsOfOldAndNewFirmware) {
  struct Case {
    QString text;
    int limit;
    int version;
    int total;         // 0: refused as too long
    QString message;
    Bytes lengthBytes = {};   // length bytes of the placed commands, in order
  } cases[] = {
      {Command(31), 32, 0, 31, {}, {31}},
      {Command(32), 32, 0, 0, kOldTooLong},
      {Command(15) + ";" + Command(15), 32, 14, 30, {}, {15, 15}},
      {Command(15) + ";" + Command(16), 32, 14, 0, kOldTooLong},
      {Command(31) + ";", 32, 0, 0, kOldTooLong},       // the empty final command needs a byte
      {Command(31) + "; ", 32, 0, 0, kOldTooLong},
      {Command(51), 52, 15, 51, {}, {51}},
      {Command(52), 52, 15, 0, kNewTooLong},
      {Command(10) + ";" + Command(52), 52, 17, 0, kNewTooLong},
      {Command(200), 32, 0, 0, kOldTooLong},             // far past the limit: same message
  };
  for (const auto& c : cases) {
    Line line;
    const Line before = line;
    const HexOutcome r = PackCommandText(c.text, line.count, line.area, c.limit, c.version);
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(r.total, c.total);
    EXPECT_EQ(r.message, c.message);
    if (c.total == 0) {
      EXPECT_EQ(r.error, HexError::TooLong);
      EXPECT_EQ(line.count, before.count);
      EXPECT_EQ(line.area, before.area);
    } else {
      EXPECT_TRUE(r.ok());
      EXPECT_EQ(line.count, c.lengthBytes.size());
      size_t p = 0;
      for (uint8_t n : c.lengthBytes) {
        EXPECT_EQ(line.area[p], n);
        // Command's first byte defaults to 1, so each placed command starts with 0x01.
        EXPECT_EQ(line.area[p + 1], 0x01);   // each command text starts at 01
        p += 1 + n;
      }
    }
  }
}

// "55;AA;G" shows that a bad character in a later command keeps the earlier commands from being
// written.
TEST(PackCommandText, IllegalCharacterLeavesTargetsUnchanged) {
  for (const QString& text : {QString("55,AA"), QString("55\tAA"), QString("0x55"), QString("55;AA;G")}) {
    Line line;
    line.count = 1;
    line.area[0] = 1;
    line.area[1] = 0x77;
    const Line before = line;
    const HexOutcome r = PackCommandText(text, line.count, line.area, 52, 15);
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(r.error, HexError::IllegalCharacters);
    EXPECT_EQ(r.message, "Illegal characters!");
    EXPECT_EQ(r.total, 0);
    EXPECT_EQ(line.count, before.count);
    EXPECT_EQ(line.area, before.area);
  }
}

// Length is judged when a command ends, at ";" or the end of the text, and characters are judged
// as they are read, so whichever problem comes first in the text is reported.
TEST(PackCommandText, StopsAtFirstFailureInTextOrder) {
  Line line;
  // The too-long command ends before the illegal character is reached.
  HexOutcome r = PackCommandText(Command(40) + ";x", line.count, line.area, 32, 0);
  EXPECT_EQ(r.error, HexError::TooLong);
  // The illegal character comes before the end of the too-long command.
  r = PackCommandText(Command(40) + "x;", line.count, line.area, 32, 0);
  EXPECT_EQ(r.error, HexError::IllegalCharacters);
}

TEST(FormatHexBytes, UpperCasePairsEachFollowedByABlank) {
  const uint8_t bytes[] = {0x0A, 0xff, 0x00};
  // Zero bytes give an empty string, and lower-case values are shown upper-case.
  EXPECT_EQ(FormatHexBytes(bytes, 0), "");
  EXPECT_EQ(FormatHexBytes(bytes, 1), "0A ");
  EXPECT_EQ(FormatHexBytes(bytes, 3), "0A FF 00 ");
}

// Formatting a packed area and packing the result again gives the same count and the same first 8
// area bytes.
TEST(FormatCommandArea, JoinsCommandsAndRoundTrips) {
  Line line;
  ASSERT_EQ(PackCommandText("55 AA 01;55 AA 02", line.count, line.area, 32, 0).total, 6);
  const QString text = FormatCommandArea(line.count, line.area);
  EXPECT_EQ(text, "55 AA 01 ;55 AA 02 ");

  Line again;
  ASSERT_EQ(PackCommandText(text, again.count, again.area, 32, 0).total, 6);
  EXPECT_EQ(again.count, line.count);
  EXPECT_EQ(again.Used(8), line.Used(8));
  EXPECT_EQ(FormatCommandArea(0, line.area), "");
}

// The first command fills bytes 0 to 50. The length byte at 51 would need 51 + 1 + 9 bytes, more
// than 52, so reading stops there even though the count says 3.
TEST(FormatCommandArea, NeverReadsPastTheArea) {
  std::array<uint8_t, kCmdAreaSize> area{};
  area[0] = 50;   // 1 + 50 fits in 52
  area[51] = 9;   // next command would start at 51 and run past the end
  const QString text = FormatCommandArea(3, area);
  EXPECT_EQ(text, FormatHexBytes(area.data() + 1, 50));
}

// total sums command bytes without their length bytes. Only the first count commands are checked,
// so count 1 sees just the first 20 bytes, and count 0 fits with a total of 0.
TEST(CommandAreaFits, ChecksEveryCommandAgainstTheLimit) {
  std::array<uint8_t, kCmdAreaSize> area{};
  area[0] = 20;
  area[21] = 20;   // two commands of 20: 42 bytes
  int total = -1;
  EXPECT_FALSE(CommandAreaFits(2, area, 32));
  EXPECT_TRUE(CommandAreaFits(2, area, 52, &total));
  EXPECT_EQ(total, 40);
  EXPECT_TRUE(CommandAreaFits(1, area, 32, &total));
  EXPECT_EQ(total, 20);
  // A length byte at the limit itself: position 31 with limit 32 needs 31+1+n <= 32.
  std::array<uint8_t, kCmdAreaSize> edge{};
  edge[0] = 30;    // occupies 0..30
  edge[31] = 0;    // an empty command at 31 fits exactly
  EXPECT_TRUE(CommandAreaFits(2, edge, 32, &total));
  edge[31] = 1;
  EXPECT_FALSE(CommandAreaFits(2, edge, 32));
  EXPECT_TRUE(CommandAreaFits(0, edge, 32, &total));
  EXPECT_EQ(total, 0);
}

}  // namespace
}  // namespace dalvo
