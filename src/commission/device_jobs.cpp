/*
 * Reads a converter completely into a DeviceBackup, and writes a DeviceBackup to one and verifies
 * it by reading it back. ReadDevice reads each settings group with retries, then all command lines
 * through CmdListJobs. It keeps only whole commands of lines that came back in part, rebuilds the
 * list rows, and carries over the window's remarks where the commands match. WriteDevice packs
 * every line first, so that a line that does not fit stops the job before anything is sent. It
 * then writes the groups, burns the lines and calls ReadDevice, comparing the result with what the
 * device should now hold. Both set failure_ to say why they failed, and they report progress only
 * through the callbacks that are set.
 */
#include "commission/device_jobs.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>

#include "cmdlist/cmd_list_jobs.h"
#include "common/pacing.h"
#include "config/settings_common.h"
#include "device/device_link.h"

namespace dalvo::commission {

using config::SettingsGroup;

namespace {

// A burn whose begin command is not answered is given up after this long.
constexpr auto kBeginTimeout = std::chrono::seconds(20);

// Each Progress callback may be empty; these helpers skip the empty ones.
void Range(const Progress& p, int maximum) {
  if (p.range) p.range(maximum);
}
void Position(const Progress& p, int position) {
  if (p.position) p.position(position);
}
void Say(const Progress& p, const QString& text) {
  if (p.status) p.status(text);
}

QString StoppedText() { return QCoreApplication::translate("Backup", "Stopped before the end: the device was not read or written completely."); }

// Clamps the device's command area limit to 0..kCmdAreaSize, so it never reaches past cmdArea when
// bytes are compared or filled.
int AreaLimit(DeviceLink& link) { return std::clamp<int>(link.cmdAreaLimit(), 0, kCmdAreaSize); }

// The records a device keeps after a burn of these: lines without commands are
// not sent, so the device holds them empty.
CmdLineRecords AsBurnt(CmdLineRecords records) {
  for (CmdLineRecord& r : records) {
    if (r.cmdCount == 0) r = CmdLineRecord{};
  }
  return records;
}

}  // namespace

DeviceJobs::DeviceJobs(DeviceLink& link, CmdListJobs& lists) : link_(link), lists_(lists) {}

bool DeviceJobs::ReadDevice(DeviceBackup* backup, const CmdListRows& remarks, const std::function<bool()>& keepGoing,
                            const Progress& progress, QString* error) {
  // Reset on each call, so that failure_ describes only this call.
  failure_ = Failure::None;
  auto fail = [&](const QString& text, Failure kind = Failure::Communication) {
    if (error) *error = text;
    failure_ = kind;
    return false;
  };
  const int groups = static_cast<int>(std::size(config::kAllGroups));
  // One progress step per settings group, then one per command line.
  Range(progress, groups + kCmdLineCount);
  Position(progress, 0);

  DeviceBackup b;
  b.identity.model = link_.modelName();
  b.identity.versionRaw = link_.firmwareVersionRaw();
  b.identity.serial = link_.serialNumber();

  int step = 0;
  for (SettingsGroup g : config::kAllGroups) {
    const int e = config::ReadGroupRetrying(link_, g, &b.records, kAttempts, keepGoing);
    if (!keepGoing()) return fail(StoppedText(), Failure::Stopped);
    // A stop seen after the read counts as Stopped, whatever the read returned. Error code 2
    // counts as Refused; any other nonzero code counts as a communication failure.
    if (e != 0) return fail(config::ReadFailedText(g, e), e == 2 ? Failure::Refused : Failure::Communication);
    Position(progress, ++step);
  }

  CmdLineRecords records{};
  AreaCoverage coverage = WholeAreaCoverage();
  const auto outcome =
      lists_.ReadLines(&records, keepGoing, [&](int line) { Position(progress, groups + line); }, &coverage);
  if (outcome == CmdListJobs::Outcome::Stopped) return fail(StoppedText(), Failure::Stopped);
  if (outcome == CmdListJobs::Outcome::Failed) return fail(CmdListJobs::ReadFailedText());

  const int limit = AreaLimit(link_);
  // A line the device sent only in part keeps the commands that came whole,
  // and the backup names it.
  b.incompleteLines = IncompleteLines(records, coverage, limit);
  for (int n : b.incompleteLines) {
    CmdLineRecord& record = records[static_cast<size_t>(n - 1)];
    record = WholeCommandsOnly(record, coverage[static_cast<size_t>(n - 1)]);
  }
  // Passing nullptr reports no overrun here. The loop below checks each line and names the line
  // that overruns.
  FillListFromRecords(records, b.rows, limit, nullptr);   // an overrun is reported below, with its line
  for (int i = 0; i < kCmdLineCount; ++i) {
    const CmdLineRecord& record = records[static_cast<size_t>(i)];
    if (record.cmdCount != 0 && record.cmdCount < 16 && !CommandAreaFits(record.cmdCount, record.area(), limit))
      return fail(QCoreApplication::translate("Backup", "Command line %1 of the device cannot be read as commands: %2")
                      .arg(i + 1)
                      .arg(CommandOverrunText()));
    // The remark of the window's list, where its line holds the same commands.
    const CmdListRow& known = remarks[static_cast<size_t>(i)];
    CmdListRow& row = b.rows[static_cast<size_t>(i)];
    // A remark is carried over only when the window's text packs for this device to the same
    // command count and the same first limit bytes. A remark never ends up beside different
    // commands.
    if (record.cmdCount == 0 || known.remark.isEmpty()) continue;
    CmdLineRecord packed;
    if (PackCommandText(known.command, packed.cmdCount, packed.area(), limit, link_.firmwareVersion()).ok() &&
        packed.cmdCount == record.cmdCount &&
        std::equal(packed.cmdArea, packed.cmdArea + limit, record.cmdArea)) {
      row.remark = known.remark;
    }
  }
  *backup = b;
  return true;
}

bool DeviceJobs::WriteDevice(const DeviceBackup& backup, const std::function<bool()>& keepGoing,
                             const Progress& progress, DeviceBackup* readBack, QStringList* differences,
                             QString* error) {
  failure_ = Failure::None;
  auto fail = [&](const QString& text, Failure kind = Failure::Communication) {
    if (error) *error = text;
    failure_ = kind;
    return false;
  };
  // Every line must fit this device before anything is written.
  const int limit = AreaLimit(link_);
  const int version = link_.firmwareVersion();
  CmdLineRecords records{};
  for (int i = 0; i < kCmdLineCount; ++i) {
    const HexOutcome packed =
        PackRow(backup.rows[static_cast<size_t>(i)], records[static_cast<size_t>(i)], limit, version);
    if (!packed.ok())
      return fail(QCoreApplication::translate("Backup", "CMD_LIST/CmdLine%1 does not fit this device: %2")
                      .arg(i + 1)
                      .arg(QString(packed.message).replace(QLatin1String("\r\n"), QLatin1String(" "))),
                  Failure::DoesNotFit);
  }
  int lines = 0;
  // Counts only lines with commands, since those are the only ones the burn sends and reports
  // progress for.
  for (const CmdLineRecord& r : records) lines += r.cmdCount != 0 ? 1 : 0;

  const int groups = static_cast<int>(std::size(config::kAllGroups));
  const int writeSteps = groups + lines;
  // The range covers the writes plus the read back that follows.
  Range(progress, writeSteps + groups + kCmdLineCount);
  Position(progress, 0);

  int step = 0;
  for (SettingsGroup g : config::kAllGroups) {
    const Reply reply = config::WriteGroupRetrying(link_, g, backup.records, kAttempts, keepGoing);
    // A write not accepted after the user asked to stop counts as Stopped, not as a failure.
    if (!config::WriteAccepted(reply) && !keepGoing()) return fail(StoppedText(), Failure::Stopped);
    if (!config::WriteAccepted(reply))
      return fail(config::WriteFailedText(g, reply), reply.valid() ? Failure::Refused : Failure::Communication);
    Say(progress, config::WriteSuccessText(g));
    Position(progress, ++step);
  }

  // Passed to BurnRecords. While it still holds 1, burnGoesOn ends the burn once kBeginTimeout has
  // passed or begin refusals reach kMostBeginRefusals. After that, only keepGoing decides.
  std::atomic<uint8_t> burnStep{1};
  const auto begun = std::chrono::steady_clock::now();
  auto burnGoesOn = [&] {
    if (burnStep.load() == 1 && (std::chrono::steady_clock::now() - begun > kBeginTimeout ||
                                 lists_.beginRefusals.load() >= CmdListJobs::kMostBeginRefusals))
      return false;
    return keepGoing();
  };
  const auto burnt = lists_.BurnRecords(records, burnStep, burnGoesOn, progress.status,
                                        [&](int) { Position(progress, ++step); });
  if (burnt != CmdListJobs::Outcome::Done) {
    if (burnt == CmdListJobs::Outcome::Stopped && !keepGoing()) return fail(StoppedText(), Failure::Stopped);
    // If the device refused a line, or refused the begin often enough, the failure counts as
    // Refused, with the status it gave. Anything else counts as a failed burn.
    if (lists_.lineRefusals.load() > 0 || lists_.beginRefusals.load() >= CmdListJobs::kMostBeginRefusals)
      return fail(CmdListJobs::RefusedText(lists_.refusedStatus.load()), Failure::Refused);
    return fail(CmdListJobs::BurnFailedText());
  }
  // Sets the position to the end of the writes, however many line callbacks came.
  step = writeSteps;
  Position(progress, step);

  // Read everything back and compare it with what the device should now hold.
  DeviceBackup got;
  // Has no range callback, so the overall range stays set. Read positions are shifted past the
  // write steps.
  const Progress readProgress{{}, [&](int position) { Position(progress, writeSteps + position); }, progress.status};
  // ReadDevice resets failure_ and fills *error itself.
  if (!ReadDevice(&got, backup.rows, keepGoing, readProgress, error)) return false;   // sets failure_
  DeviceBackup expected = backup;
  // The expected rows are rebuilt from the packed records as the device keeps them after the burn,
  // with empty lines cleared. Both sides are then formatted the same way before they are compared.
  FillListFromRecords(AsBurnt(records), expected.rows, limit, nullptr);
  if (differences) *differences = CompareBackups(expected, got);
  if (readBack) *readBack = got;
  return true;
}

}  // namespace dalvo::commission
