/*
 * Converts between the trigger command table's device records and the command list's rows, and
 * words the messages of a burn and a read-back. A record is four header bytes (command count,
 * enabled flag, little-endian interval) followed by the command area; CmdLineTable holds 32 of
 * them behind one mutex. SyncListToRecords packs each row into its record before a burn.
 * FillListFromRecords turns records back into rows after a read. LineIncomplete, WholeCommandsOnly
 * and IncompleteLines sort out lines whose read-back answer carried only part of the command area.
 */
#include "cmdlist/cmd_list.h"

#include "common/decimal_text.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>
#include <cstring>

namespace dalvo {

std::array<uint8_t, kCmdLineRecordSize> RecordBytes(const CmdLineRecord& record) {
  // Byte 0 is the count, byte 1 the enabled flag, bytes 2 and 3 the interval low byte first (1000
  // ms gives 0xE8, 0x03), and the command area follows from byte 4.
  std::array<uint8_t, kCmdLineRecordSize> b{};
  b[0] = record.cmdCount;
  b[1] = record.enabled;
  b[2] = static_cast<uint8_t>(record.intervalMs & 0xFF);
  b[3] = static_cast<uint8_t>(record.intervalMs >> 8);
  std::memcpy(b.data() + 4, record.cmdArea, kCmdAreaSize);
  return b;
}

void SetRecordBytes(CmdLineRecord& record, const uint8_t* bytes, int count) {
  // The record's current bytes are the starting point, so a short count replaces only the front. A
  // count of 4 changes just the header, and zero or a negative count changes nothing.
  auto b = RecordBytes(record);
  std::copy_n(bytes, std::clamp(count, 0, kCmdLineRecordSize), b.begin());
  record.cmdCount = b[0];
  record.enabled = b[1];
  record.intervalMs = static_cast<uint16_t>(b[2] | (b[3] << 8));
  std::memcpy(record.cmdArea, b.data() + 4, kCmdAreaSize);
}

CmdLineRecord CmdLineTable::Get(int index) const {
  // Each accessor holds the mutex only for its own copy in or out; Get returns a copy, never a
  // reference into the table.
  std::lock_guard lock(mu_);
  return records_[static_cast<size_t>(index)];
}

void CmdLineTable::Set(int index, const CmdLineRecord& record) {
  std::lock_guard lock(mu_);
  records_[static_cast<size_t>(index)] = record;
}

CmdLineRecords CmdLineTable::Snapshot() const {
  std::lock_guard lock(mu_);
  return records_;
}

void CmdLineTable::Assign(const CmdLineRecords& records) {
  std::lock_guard lock(mu_);
  records_ = records;
}

QStringList DmxChannelModeNames() {
  return {
      QCoreApplication::translate("CommandList", "1CH Mode"), QCoreApplication::translate("CommandList", "2CH Mode"),
      QCoreApplication::translate("CommandList", "4CH Mode"), QCoreApplication::translate("CommandList", "8CH Mode"),
      QCoreApplication::translate("CommandList", "16CH Mode")};
}

QString DmxRangeLabel(int mode, int row) {
  // Mode picks 1, 2, 4, 8 or 16 channels (1 << mode), the 32 rows are split evenly among them, and
  // each row of a channel covers 8 × channels DMX values. Mode 2, row 10: 4 channels, 8 rows each,
  // width 32, so channel 2, step 2, giving "CH2= 64-95".
  if (mode < 0 || mode >= kDmxChannelModeCount || row < 0 || row >= kCmdLineCount) return {};
  const int channels = 1 << mode;
  const int rowsPerChannel = kCmdLineCount / channels;
  const int width = 8 * channels;
  const int channel = row / rowsPerChannel + 1;
  const int j = row % rowsPerChannel;
  return QStringLiteral("CH%1= %2-%3").arg(channel).arg(j * width).arg(j * width + width - 1);
}

uint16_t ReadInterval(const QString& text) {
  return ParseDecimalU16(text);
}

HexOutcome PackRow(const CmdListRow& row, CmdLineRecord& record, int cmdAreaLimit, int firmwareVersion) {
  // Enabled and interval are written whatever PackCommandText reports, so a rejected text still
  // updates the check box and time.
  const HexOutcome r = PackCommandText(row.command, record.cmdCount, record.area(), cmdAreaLimit, firmwareVersion);
  record.enabled = row.checked ? 1 : 0;
  record.intervalMs = ReadInterval(row.time);
  return r;
}

int SyncListToRecords(CmdListRows& rows, CmdLineTable& table, bool updateBytes,
                      int cmdAreaLimit, int firmwareVersion, QStringList* messages) {
  int leftOut = 0;
  for (int i = 0; i < kCmdLineCount; ++i) {
    CmdListRow& row = rows[static_cast<size_t>(i)];
    // Each line is packed under the table lock. On a failed pack its commands are cleared here,
    // but its enabled flag and interval stay as the row gives them. A message is kept even for a
    // successful pack when the outcome carries one.
    table.Update(i, [&](CmdLineRecord& record) {
      const HexOutcome r = PackRow(row, record, cmdAreaLimit, firmwareVersion);
      if (!r.message.isEmpty() && messages) messages->append(r.message);
      if (!r.ok()) {
        record.cmdCount = 0;
        std::fill(std::begin(record.cmdArea), std::end(record.cmdArea), uint8_t{0});
        ++leftOut;
      }
      // A total of 0 leaves the bytes cell empty rather than showing "0".
      if (updateBytes) row.bytes = r.total >= 1 ? QString::number(r.total) : QString();
    });
  }
  return leftOut;
}

QString BurnCountText(int lines, int leftOut) {
  QString text = QCoreApplication::translate("CommandList", "There are %1 command lines").arg(lines);
  // Zero lines left out gives only the first sentence.
  if (leftOut == 1)
    text += QCoreApplication::translate("CommandList", "\r\n1 line left out: its command text is not valid");
  if (leftOut > 1)
    text += QCoreApplication::translate("CommandList", "\r\n%1 lines left out: their command text is not valid")
                .arg(leftOut);
  return text;
}

QString CommandOverrunText() { return QCoreApplication::translate("CommandList", "The command is too long!! error"); }

AreaCoverage WholeAreaCoverage() {
  AreaCoverage c;
  c.fill(kCmdAreaSize);
  return c;
}

bool LineIncomplete(const CmdLineRecord& record, int received, int cmdAreaLimit) {
  // A count of 0, or of 16 or more, is treated as an empty line (as FillListFromRecords does), so
  // it is never reported incomplete.
  if (record.cmdCount == 0 || record.cmdCount >= 16) return false;
  return CommandAreaFits(record.cmdCount, record.area(), cmdAreaLimit) &&
         !CommandAreaFits(record.cmdCount, record.area(), std::min(received, cmdAreaLimit));
}

CmdLineRecord WholeCommandsOnly(const CmdLineRecord& record, int received) {
  CmdLineRecord out = record;
  std::fill(std::begin(out.cmdArea), std::end(out.cmdArea), uint8_t{0});
  const int room = std::clamp(received, 0, kCmdAreaSize);
  int p = 0;
  int whole = 0;
  for (; whole < record.cmdCount; ++whole) {
    // The area is a run of commands, each a length byte followed by that many bytes. The walk
    // stops at the first command whose length byte or body passes room. With room 32 and lengths
    // 10, 12, 15, the first two end at 24, the third would need bytes up to 40, so two commands
    // and 24 bytes are kept.
    if (p + 1 > room || p + 1 + record.cmdArea[p] > room) break;
    p += 1 + record.cmdArea[p];
  }
  std::copy(record.cmdArea, record.cmdArea + p, out.cmdArea);
  out.cmdCount = static_cast<uint8_t>(whole);
  return out;
}

QString IncompleteLineText(int line) {
  return QCoreApplication::translate("CommandList",
                                     "Command line %1 came back incomplete: the device sent only part of its "
                                     "commands, so the line was not taken.")
      .arg(line);
}

QList<int> IncompleteLines(const CmdLineRecords& records, const AreaCoverage& coverage, int cmdAreaLimit) {
  QList<int> lines;
  // Line numbers come out 1-based and in ascending order.
  for (int i = 0; i < kCmdLineCount; ++i) {
    if (LineIncomplete(records[static_cast<size_t>(i)], coverage[static_cast<size_t>(i)], cmdAreaLimit))
      lines << i + 1;
  }
  return lines;
}

QString LineNumbersText(const QList<int>& lines) {
  QStringList parts;
  for (int n : lines) parts << QString::number(n);
  return parts.join(QStringLiteral(", "));
}

QString CommandLinesText(const QList<int>& lines) {
  if (lines.size() == 1) return QCoreApplication::translate("CommandList", "command line %1").arg(lines.first());
  return QCoreApplication::translate("CommandList", "command lines %1").arg(LineNumbersText(lines));
}

void FillListFromRecords(const CmdLineRecords& records, CmdListRows& rows, int cmdAreaLimit,
                         QStringList* messages, const AreaCoverage* coverage) {
  for (int i = 0; i < kCmdLineCount; ++i) {
    const CmdLineRecord& record = records[static_cast<size_t>(i)];
    CmdListRow& row = rows[static_cast<size_t>(i)];
    // Resetting the row here also clears its remark, whereas the later branches keep the row's
    // existing text.
    if (record.cmdCount == 0 || record.cmdCount >= 16) {
      row = CmdListRow{};
      continue;
    }
    int total = 0;
    if (!CommandAreaFits(record.cmdCount, record.area(), cmdAreaLimit, &total)) {
      if (messages) messages->append(CommandOverrunText());
      continue;
    }
    if (coverage && LineIncomplete(record, (*coverage)[static_cast<size_t>(i)], cmdAreaLimit)) {
      if (messages) messages->append(IncompleteLineText(i + 1));
      continue;
    }
    // Only command, bytes, time and check are rewritten; the remark stays, since the records carry
    // none.
    row.command = FormatCommandArea(record.cmdCount, record.area());
    row.bytes = QString::number(total);
    row.time = QString::number(record.intervalMs);
    row.checked = record.enabled != 0;
  }
}

}  // namespace dalvo
