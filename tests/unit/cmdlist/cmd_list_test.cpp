/*
 * Checks the mapping between the command-list rows shown to the user and the fixed-layout line
 * records sent to the device. RecordBytes and SetRecordBytes give the byte image of one record.
 * SyncListToRecords turns edited rows into records in a CmdLineTable, and FillListFromRecords does
 * the reverse, both judged against an area limit of 32 or 52 bytes. CmdListJobs adds the device
 * framing: the payload for writing one line, and how many record bytes a read answer carries.
 */
#include "cmdlist/cmd_list.h"

#include <gtest/gtest.h>

namespace dalvo {
namespace {

// The image is the count, the enabled flag, the interval as two bytes low byte first (300 = 0x012C
// gives 2C then 01), then the command area from byte 4, so cmdArea[51] lands at byte 55.
TEST(CmdLineRecord, BytesInDeviceOrder) {
  CmdLineRecord r;
  r.cmdCount = 1;
  r.enabled = 1;
  r.intervalMs = 300;
  r.cmdArea[0] = 3;
  r.cmdArea[51] = 0x99;
  const auto b = RecordBytes(r);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[2], 0x2C);
  EXPECT_EQ(b[3], 0x01);
  EXPECT_EQ(b[4], 3);
  EXPECT_EQ(b[55], 0x99);

  // Overwriting the first 36 bytes keeps the rest of the area.
  CmdLineRecord other;
  other.cmdArea[40] = 0x77;
  // 36 bytes are the four header bytes plus area bytes 0 to 31, so only the first 32 area bytes
  // are replaced.
  SetRecordBytes(other, b.data(), 36);
  EXPECT_EQ(other.intervalMs, 300);
  EXPECT_EQ(other.cmdArea[0], 3);
  EXPECT_EQ(other.cmdArea[40], 0x77);
  // b[55] (0x99) lies past the 36 copied bytes, so cmdArea[51] keeps its default 0.
  EXPECT_EQ(other.cmdArea[51], 0);
}

// Modes 0 to 4 cut 0 to 255 into bands of 8, 16, 32, 64 or 128 values and move to the next channel
// when a channel's bands run out. For example, mode 3 row 5 is channel 5/4+1 = 2, band 5%4 = 1,
// giving 64-127. Modes outside 0 to 4 give an empty label.
TEST(DmxRangeLabel, AllFiveModes) {
  struct Case {
    int mode, row;
    const char* label;
  } cases[] = {
      {0, 0, "CH1= 0-7"},      {0, 31, "CH1= 248-255"}, {1, 15, "CH1= 240-255"},
      {1, 16, "CH2= 0-15"},    {2, 8, "CH2= 0-31"},     {2, 7, "CH1= 224-255"},
      {3, 5, "CH2= 64-127"},   {3, 31, "CH8= 192-255"}, {4, 0, "CH1= 0-127"},
      {4, 1, "CH1= 128-255"},  {4, 30, "CH16= 0-127"},  {4, 31, "CH16= 128-255"},
      {5, 0, ""},              {-1, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DmxRangeLabel(c.mode, c.row), c.label) << c.mode << "/" << c.row;
}

// The cases expect leading blanks to be skipped and parsing to stop at the first non-digit ("1e3"
// gives 1, "42ms" gives 42). No digits gives 0, and values wrap into 16 bits: 70000 - 65536 =
// 4464, and -1 becomes 65535.
TEST(ReadInterval, DecimalInSixteenBits) {
  struct Case {
    const char* text;
    uint16_t value;
  } cases[] = {
      {"10", 10},     {"70000", 4464}, {"", 0},          {"abc", 0},  {"  42ms", 42},
      {"+7", 7},      {"-1", 65535},   {"65536", 0},     {"1e3", 1},  {"99999999999", 65535},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadInterval(c.text), c.value) << c.text;
}

// Rows hold the command text, the interval text, the byte-count cell, a remark and the check box.
// The table is indexed from 0, so Set(2) and Set(3) preload the records behind rows[2] and
// rows[3].
TEST(SyncListToRecords, RebuildsRecordsAndKeepsBadLines) {
  CmdLineTable table;
  CmdLineRecord old;
  old.cmdCount = 1;
  old.cmdArea[0] = 1;
  old.cmdArea[1] = 0x42;
  table.Set(2, old);
  table.Set(3, old);

  CmdListRows rows;
  rows[0] = {"55 AA 01;55 AA 02", "300", "x", "pump", true};
  rows[1] = {"", "70000", "9", "", false};
  rows[2] = {"55,AA", "5", "", "", true};                       // illegal
  rows[3] = {QString(40 * 3, u'1'), "", "", "", false};         // 40 bytes: too long under 32
  QStringList messages;
  // The arguments true, 32 and 0 ask for the byte cells to be rewritten, a 32-byte area and
  // version 0. The result 2 matches the two rejected rows, each of which adds one message.
  EXPECT_EQ(SyncListToRecords(rows, table, true, 32, 0, &messages), 2);

  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages[0], "Illegal characters!");
  // Version 0 gives the older too-long text, whose end names the 31-byte maximum.
  EXPECT_TRUE(messages[1].endsWith("MaxLen=31 Bytes"));

  const CmdLineRecords r = table.Snapshot();
  EXPECT_EQ(r[0].cmdCount, 2);
  EXPECT_EQ(r[0].enabled, 1);
  EXPECT_EQ(r[0].intervalMs, 300);
  // The byte cell counts command bytes only, 3 + 3 = 6, not the two length bytes.
  EXPECT_EQ(rows[0].bytes, "6");
  EXPECT_EQ(r[1].cmdCount, 0);
  // A row with an empty command gives count 0 but still takes its interval, wrapped into 16 bits
  // as in ReadInterval.
  EXPECT_EQ(r[1].intervalMs, 4464);
  EXPECT_EQ(rows[1].bytes, "");
  // Bad lines lose their earlier commands (the device must not get what the
  // list no longer shows) and keep their text; they take the check box and
  // interval.
  EXPECT_EQ(r[2].cmdCount, 0);
  EXPECT_EQ(r[2].cmdArea[1], 0);
  EXPECT_EQ(r[2].enabled, 1);
  EXPECT_EQ(r[2].intervalMs, 5);
  EXPECT_EQ(rows[2].bytes, "");
  EXPECT_EQ(rows[2].command, "55,AA");
  EXPECT_EQ(r[3].cmdCount, 0);
  EXPECT_EQ(r[3].cmdArea[1], 0);

  // Without the flag the byte cells stay.
  rows[0].bytes = "x";
  // Messages from this second call are appended to the list and not checked here.
  SyncListToRecords(rows, table, false, 32, 0, &messages);
  EXPECT_EQ(rows[0].bytes, "x");
}

// Records are read back against an area limit. A record whose commands would run past the limit
// leaves its row untouched and adds one message, while counts of 16, 255 and 0 give fully cleared
// rows.
TEST(FillListFromRecords, RowsFromRecordsAndOverruns) {
  CmdLineRecords records{};
  // Line 1: two commands, enabled, interval 10.
  records[0].cmdCount = 2;
  records[0].enabled = 1;
  records[0].intervalMs = 10;
  const uint8_t area[] = {3, 0x55, 0xAA, 0x01, 3, 0x55, 0xAA, 0x02};
  std::copy(std::begin(area), std::end(area), records[0].cmdArea);
  // Line 2: count 16 and line 3: count 255 show empty.
  records[1].cmdCount = 16;
  records[2].cmdCount = 255;
  // Line 4: two commands of 20 bytes overrun 32 but fit 52.
  records[3].cmdCount = 2;
  records[3].cmdArea[0] = 20;
  records[3].cmdArea[21] = 20;

  CmdListRows rows;
  for (auto& row : rows) row = {"old", "1", "1", "note", true};
  QStringList messages;
  FillListFromRecords(records, rows, 32, &messages);

  // Each command is formatted as upper-case pairs, each followed by a blank, and joined with ";".
  // The remark is kept from the old row when a record has commands.
  EXPECT_EQ(rows[0], (CmdListRow{"55 AA 01 ;55 AA 02 ", "10", "6", "note", true}));
  EXPECT_EQ(rows[1], CmdListRow{});
  EXPECT_EQ(rows[2], CmdListRow{});
  // Two commands of 20 bytes with their length bytes need 42 bytes, more than 32.
  EXPECT_EQ(rows[3], (CmdListRow{"old", "1", "1", "note", true}));   // left as it was
  EXPECT_EQ(rows[4], CmdListRow{});                                    // count 0 clears the remark too
  EXPECT_EQ(messages, QStringList{"The command is too long!! error"});

  messages.clear();
  FillListFromRecords(records, rows, 52, &messages);
  EXPECT_TRUE(messages.isEmpty());
  // Under 52 the same record fits. The byte cell shows 20 + 20 = 40, and enabled 0 clears the
  // check box.
  EXPECT_EQ(rows[3].bytes, "40");
  EXPECT_FALSE(rows[3].checked);
}

}  // namespace
}  // namespace dalvo

#include "cmdlist/cmd_list_jobs.h"

namespace dalvo {
namespace {

// The payload is one line byte (the index plus 1), the four header bytes, then exactly limit area
// bytes, so 1 + 4 + 32 = 37 and 1 + 4 + 52 = 57.
TEST(CmdListJobs, ListWritePayloadCutsTheAreaAtTheLimit) {
  CmdLineRecord r;
  r.cmdCount = 1;
  r.enabled = 1;
  r.intervalMs = 300;
  const uint8_t cmd[] = {3, 0x55, 0xAA, 0x01};
  std::copy(std::begin(cmd), std::end(cmd), r.cmdArea);
  for (int i = 4; i < kCmdAreaSize; ++i) r.cmdArea[i] = static_cast<uint8_t>(0xA0 + i);

  const auto p32 = CmdListJobs::ListWritePayload(0, r, 32);
  ASSERT_EQ(p32.size(), 37u);
  const std::vector<uint8_t> head{0x01, 0x01, 0x01, 0x2C, 0x01, 0x03, 0x55, 0xAA, 0x01};
  EXPECT_EQ(std::vector<uint8_t>(p32.begin(), p32.begin() + 9), head);
  EXPECT_EQ(p32.back(), 0xA0 + 31);   // bytes after the command go as they stand

  const auto p52 = CmdListJobs::ListWritePayload(16, r, 52);
  ASSERT_EQ(p52.size(), 57u);
  // Index 16 gives line byte 17.
  EXPECT_EQ(p52[0], 17);
  EXPECT_EQ(p52.back(), 0xA0 + 51);
}

// The cases fit the answer length minus 2, capped at limit + 4. Under 52, an answer of 58 gives
// 56, 60 is capped to 56, and 45 gives 43. Under 32 the cap is 36, and an answer of only 2 also
// gives 36.
TEST(CmdListJobs, ReadBackTakesWhatTheAnswerCarriesUpToTheLimit) {
  struct Case {
    uint8_t length;
    int limit;
    int bytes;
  } cases[] = {
      {38, 32, 36}, {58, 32, 36}, {38, 52, 36}, {58, 52, 56}, {60, 52, 56}, {45, 52, 43}, {2, 52, 36},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CmdListJobs::ReadBackRecordBytes(c.length, c.limit), c.bytes) << int(c.length) << "/" << c.limit;
}

}  // namespace
}  // namespace dalvo
