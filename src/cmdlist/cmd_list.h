#pragma once
// The trigger command table: 32 line records as the device keeps them, the
// rows of the command list as the user sees them, and the steps that bring the
// two into line. The list rows are the master copy; the records are rebuilt from
// them before a burn and after an import.
#include <QString>
#include <QList>
#include <QStringList>
#include <array>
#include <cstdint>
#include <mutex>

#include "cmdlist/hex_text.h"

namespace dalvo {

constexpr int kCmdLineCount = 32;

// One line as the device keeps it; the same bytes travel in the list frames.
#pragma pack(push, 1)
struct CmdLineRecord {
  uint8_t cmdCount = 0;       // commands in cmdArea; 0 = the line holds none
  uint8_t enabled = 0;        // 1 = the line's row is checked
  uint16_t intervalMs = 0;    // pause between the commands (little-endian on the wire)
  uint8_t cmdArea[kCmdAreaSize] = {};

  std::span<uint8_t, kCmdAreaSize> area() { return std::span<uint8_t, kCmdAreaSize>(cmdArea); }
  std::span<const uint8_t, kCmdAreaSize> area() const {
    return std::span<const uint8_t, kCmdAreaSize>(cmdArea);
  }
};
#pragma pack(pop)
static_assert(sizeof(CmdLineRecord) == 56);

constexpr int kCmdLineRecordSize = static_cast<int>(sizeof(CmdLineRecord));

// The record's bytes in device order (interval low byte first).
std::array<uint8_t, kCmdLineRecordSize> RecordBytes(const CmdLineRecord& record);
// Overwrites the first `count` record bytes (device order) with bytes.
void SetRecordBytes(CmdLineRecord& record, const uint8_t* bytes, int count);

using CmdLineRecords = std::array<CmdLineRecord, kCmdLineCount>;

// The 32 records, shared by the window and the worker; every access holds the
// table's mutex, and whole copies are handed across.
class CmdLineTable {
 public:
  CmdLineRecord Get(int index) const;
  void Set(int index, const CmdLineRecord& record);
  CmdLineRecords Snapshot() const;
  void Assign(const CmdLineRecords& records);
  // Runs fn(record) on record index under the lock.
  template <class Fn>
  void Update(int index, Fn&& fn) {
    std::lock_guard lock(mu_);
    fn(records_[static_cast<size_t>(index)]);
  }

 private:
  mutable std::mutex mu_;
  CmdLineRecords records_{};
};

// What a list row holds (the "DMX Value Range" and "Line" columns are derived).
struct CmdListRow {
  QString command;   // column 2
  QString time;      // column 3
  QString bytes;     // column 4
  QString remark;    // column 5
  bool checked = false;

  bool operator==(const CmdListRow&) const = default;
};
using CmdListRows = std::array<CmdListRow, kCmdLineCount>;

// Number of DMX channel modes of combo 1103 ("1CH Mode" .. "16CH Mode").
constexpr int kDmxChannelModeCount = 5;
QStringList DmxChannelModeNames();
// "CH%d= %d-%d" for row 0..31 under mode 0..4 (empty for another mode).
QString DmxRangeLabel(int mode, int row);

// A decimal number as strtol reads it (ParseDecimalLong), kept in 16 bits
// (modulo 65536), as an interval is stored.
uint16_t ReadInterval(const QString& text);

// One row into its record: the commands packed under the limit, enabled from
// the check box, interval from the time cell. A text that is not a valid
// command leaves the record's commands as they were; the outcome says why.
HexOutcome PackRow(const CmdListRow& row, CmdLineRecord& record, int cmdAreaLimit, int firmwareVersion);

// Rebuilds the records from the rows: commands packed under the limit, enabled
// from the check box, interval from the time cell. A line whose text is not a
// valid command (illegal characters, too long) gets no commands, so that the
// device never receives commands the list does not show; its row keeps the
// text, and its message is added to *messages in line order. With updateBytes
// the rows' byte counts are written ("%d", or empty when the line has no
// bytes). Returns the number of lines left out for their text.
int SyncListToRecords(CmdListRows& rows, CmdLineTable& table, bool updateBytes,
                      int cmdAreaLimit, int firmwareVersion, QStringList* messages);

// The count message of a burn: "There are %d command lines", and when lines
// were left out for their text, a second line that says how many.
QString BurnCountText(int lines, int leftOut);

// Command-area bytes that each line's read-back answer carried: a device of
// the 52-byte command area may send only the first 32 of them.
using AreaCoverage = std::array<int, kCmdLineCount>;
AreaCoverage WholeAreaCoverage();   // every line: all kCmdAreaSize bytes

// A line read back with `received` command-area bytes came back incomplete
// when its commands, which fit the limit, run past those bytes: the device
// holds more of the line than it sent.
bool LineIncomplete(const CmdLineRecord& record, int received, int cmdAreaLimit);
// The record with only the commands that lie wholly within its first
// `received` area bytes (the count lowered, the bytes after them zero).
CmdLineRecord WholeCommandsOnly(const CmdLineRecord& record, int received);
// "Command line %1 came back incomplete: ..." for the messages of a read-back.
QString IncompleteLineText(int line);
// The line numbers (1..32) of the incomplete lines.
QList<int> IncompleteLines(const CmdLineRecords& records, const AreaCoverage& coverage, int cmdAreaLimit);
// "3, 7" for the line numbers.
QString LineNumbersText(const QList<int>& lines);
// "command line 5" or "command lines 3, 7".
QString CommandLinesText(const QList<int>& lines);

// Rewrites the rows from the records. A record with no command, or with 16 or
// more, empties its row; one whose commands overrun the limit leaves its row as
// it was and adds "The command is too long!! error" to *messages. With a
// coverage, a line that came back incomplete also leaves its row as it was
// (its cut commands are never shown as if they were whole) and adds
// IncompleteLineText to *messages.
void FillListFromRecords(const CmdLineRecords& records, CmdListRows& rows, int cmdAreaLimit,
                         QStringList* messages, const AreaCoverage* coverage = nullptr);

QString CommandOverrunText();   // "The command is too long!! error"

}  // namespace dalvo
