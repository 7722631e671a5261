/*
 * Runs the burn and the read-back of the 32-line command table on the device worker thread.
 * BurnCmdList and ReadCmdList take a snapshot of the table and pass it to BurnRecords or
 * ReadLines. Those send one request to the device per pass through DeviceLink, pause through the
 * worker between passes and stop when keepGoing turns false. The jobs then turn the Outcome and
 * the refusal counters into a JobResult and status texts. The burn's position is kept in the
 * shared atomic burnStep, which a caller sets to 1 before the burn starts. result_ is guarded by a
 * mutex so that result() may be read from another thread.
 */
#include "cmdlist/cmd_list_jobs.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame.h"

namespace dalvo {
namespace {

// These are the attempt counts passed to each DeviceLink::Request: up to five per begin command,
// two per line write and one per read request. A write or read pass that still gets no accepted
// answer counts as one failure.
constexpr int kBeginAttempts = 5;
constexpr int kWriteAttempts = 2;
constexpr int kReadAttempts = 1;
constexpr int kMaxFailures = 100;       // the failure after 101 counted ones ends the job
constexpr int kReadBackMinBytes = 36;   // record bytes every read-back answer carries
// This pause is given to the worker after each pass, before keepGoing is asked again.
constexpr int kPassPauseMs = 10;

}  // namespace

// The link, worker and table are held by reference, so all three must outlive this object.
CmdListJobs::CmdListJobs(DeviceLink& link, DeviceWorker& worker, CmdLineTable& table,
                         Reporter reporter)
    : link_(link), worker_(worker), table_(table), reporter_(std::move(reporter)) {}

QString CmdListJobs::StartBurningText() {
  return QCoreApplication::translate("CommandList", "Start burning command list!!!");
}
QString CmdListJobs::BurnSuccessText() {
  return QCoreApplication::translate("CommandList",
                                     "Send all command lines! Burning command list to device successfully!");
}
QString CmdListJobs::BurnFailedText() {
  return QCoreApplication::translate("CommandList", "USB communication timeout error! Burning list failed!");
}
QString CmdListJobs::RefusedText(uint8_t status) {
  return QCoreApplication::translate("CommandList",
                                     "The device refused the command list (status %1): burning list failed!")
      .arg(status);
}
// The line numbers are listed in the order the burn wrote them. %n picks the plural form from the
// count and %1 takes the list, so {1, 4} gives "2 command line(s) written (1, 4)".
QString CmdListJobs::BurnCancelledText(const std::vector<int>& written) {
  if (written.empty())
    return QCoreApplication::translate("CommandList", "Burning cancelled: no command line was written.");
  QStringList numbers;
  for (int line : written) numbers << QString::number(line);
  const int count = static_cast<int>(written.size());
  const QString text = QCoreApplication::translate(
      "CommandList", "Burning cancelled: %n command line(s) written (%1); the others were not.", nullptr, count);
  return text.arg(numbers.join(QStringLiteral(", ")));
}
QString CmdListJobs::ReadCancelledText() {
  return QCoreApplication::translate("CommandList", "Reading command list cancelled: the list was left as it was.");
}
QString CmdListJobs::ReadCompletedText() {
  return QCoreApplication::translate("CommandList", "Read command list completed!");
}
QString CmdListJobs::ReadFailedText() {
  return QCoreApplication::translate("CommandList", "USB communication timeout error! Reading list failed!");
}

void CmdListJobs::Status(const QString& text) const {
  if (reporter_.status) reporter_.status(text);
}

// This is the link's command-area size clamped to 0..kCmdAreaSize, so write payloads and read-back
// sizes never go past a record's area.
int CmdListJobs::Limit() const { return std::clamp<int>(link_.cmdAreaLimit(), 0, kCmdAreaSize); }

std::vector<uint8_t> CmdListJobs::ListWritePayload(int index, const CmdLineRecord& record,
                                                   int limit) {
  const int areaBytes = std::clamp(limit, 0, kCmdAreaSize);
  const auto bytes = RecordBytes(record);
  std::vector<uint8_t> payload;
  payload.reserve(static_cast<size_t>(areaBytes + 5));
  payload.push_back(static_cast<uint8_t>(index + 1));
  payload.insert(payload.end(), bytes.begin(), bytes.begin() + 4 + areaBytes);
  return payload;
}

// carried is what the length byte says follows the status and line-number bytes, capped by
// kMaxPayload. The result is carried capped by 4 + limit, but never below 36. With limit 32 a
// length byte of 40 gives 36, and any length byte below 38 also gives 36.
int CmdListJobs::ReadBackRecordBytes(uint8_t lengthByte, int limit) {
  // Payload: status, line number, then the record bytes.
  const int carried = std::min<int>(lengthByte, kMaxPayload) - 2;
  const int most = 4 + std::clamp(limit, 0, kCmdAreaSize);
  return std::max(kReadBackMinBytes, std::min(carried, most));
}

JobResult CmdListJobs::result() const {
  std::lock_guard lock(resultMutex_);
  return result_;
}

void CmdListJobs::SetResult(JobResult result) {
  std::lock_guard lock(resultMutex_);
  result_ = std::move(result);
}

int CmdListJobs::BurnCmdList() {
  // The result is marked as running (Stopped, with no text) first, so a read during the burn does
  // not show the previous job's outcome.
  SetResult({JobResult::Kind::Stopped, -1, {}});
  // The records as the burn button rebuilt them; edits made while the burn
  // runs cannot change what is being burnt.
  const CmdLineRecords records = table_.Snapshot();
  std::vector<int> written;
  // This is the keepGoing used by the burn. It stops on cancel, when the worker no longer allows
  // kRunBurnList, or while still at the begin step once five begin commands have been refused.
  const auto goesOn = [this] {
    // A begin command the device keeps refusing ends the burn.
    if (burnStep.load() == 1 && beginRefusals.load() >= kMostBeginRefusals) return false;
    return !cancel.load() && worker_.JobMayContinue(kRunBurnList);
  };
  const Outcome outcome = BurnRecords(records, burnStep, goesOn, [this](const QString& text) { Status(text); },
                                      [&](int line) {
                                        written.push_back(line);
                                        if (jobReports_.lineDone) jobReports_.lineDone(line);
                                      });
  // The order of the branches decides the result. A cancel is reported as a cancel even if begin
  // commands were refused. A stop caused only by the worker's run state leaves the Stopped result
  // with no text.
  const bool beginRefused = outcome == Outcome::Stopped && beginRefusals.load() >= kMostBeginRefusals;
  if (outcome == Outcome::Done) {
    SetResult({JobResult::Kind::Succeeded, -1, BurnSuccessText()});
  } else if (outcome == Outcome::Stopped && cancel.load()) {
    const QString text = BurnCancelledText(written);
    Status(text);
    SetResult({JobResult::Kind::Stopped, -1, text});
  } else if (beginRefused || (outcome == Outcome::Failed && lineRefusals.load() > 0)) {
    // Refused begin commands or lines make the failure a refusal, with its status.
    const QString text = RefusedText(refusedStatus.load());
    Status(text);
    SetResult({JobResult::Kind::Refused, int{refusedStatus.load()}, text});
  } else if (outcome == Outcome::Failed) {
    SetResult({JobResult::Kind::NoAnswer, -1, BurnFailedText()});
  }
  // jobEnded gets true only for Done. The success text was already shown through BurnRecords.
  if (jobReports_.jobEnded) jobReports_.jobEnded(outcome == Outcome::Done);
  return DeviceWorker::kPauseDefault;
}

CmdListJobs::Outcome CmdListJobs::BurnRecords(const CmdLineRecords& records, std::atomic<uint8_t>& step,
                                              const std::function<bool()>& keepGoing,
                                              const std::function<void(const QString&)>& status,
                                              const std::function<void(int line)>& onLine) {
  // The limit is read once, so every line of this burn uses the same area size.
  const int limit = Limit();
  auto say = [&](const QString& text) {
    if (status) status(text);
  };
  int next = 0;          // index of the next line to consider
  uint8_t failures = 0;  // failed line attempts since the begin command
  Outcome outcome = Outcome::Stopped;
  // The counters are reset here so that they describe only this burn. BurnCmdList reads them after
  // this returns.
  beginRefusals = 0;
  lineRefusals = 0;
  refusedStatus = 0;
  // A reply is counted only when it is valid and carries a non-zero status. No answer at all
  // leaves the counters and refusedStatus unchanged.
  auto noteRefusal = [&](const Reply& reply, std::atomic<int>& counter) {
    if (!reply.valid() || reply.status() == 0) return;
    refusedStatus = reply.status();
    ++counter;
  };

  for (;;) {
    const uint8_t now = step.load();
    // In step 1, failures restarts at 0 on each begin pass. A refused or unanswered begin command
    // leaves step at 1, so the next pass sends it again until keepGoing says no.
    if (now == 1) {
      const Reply reply = link_.Request(CMD_LIST_BEGIN, {}, kBeginAttempts, keepGoing);
      failures = 0;
      noteRefusal(reply, beginRefusals);
      if (reply.valid() && reply.status() == 0) {
        step = 2;
        say(StartBurningText());
        worker_.Pause(1000);
      }
    } else if (now == 2) {
      // In step 2, lines with cmdCount 0 are skipped, so only lines that hold commands are sent.
      // When none is left, the burn is Done at once, without the one-second pause.
      int i = next;
      while (i < kCmdLineCount && records[static_cast<size_t>(i)].cmdCount == 0) ++i;
      if (i == kCmdLineCount) {
        step = 0;
        say(BurnSuccessText());
        return Outcome::Done;
      }
      const auto payload = ListWritePayload(i, records[static_cast<size_t>(i)], limit);
      const Reply reply = link_.Request(CMD_LIST_WRITE, payload, kWriteAttempts, keepGoing);
      noteRefusal(reply, lineRefusals);
      if (reply.valid() && reply.status() == 0 && reply.frame()[3] == i + 1) {
        next = i + 1;
        if (onLine) onLine(next);
        if (next == kCmdLineCount) {
          step = 0;
          say(BurnSuccessText());
          worker_.Pause(1000);
          outcome = Outcome::Done;
        }
      } else if (failures > kMaxFailures) {
        step = 0;
        say(BurnFailedText());
        worker_.Pause(500);
        outcome = Outcome::Failed;
      } else {
        ++failures;
      }
    }
    // The loop returns once step reaches 0. If step is already 0 on entry, it returns Stopped
    // after the first pass.
    if (step.load() == 0) return outcome;
    worker_.Pause(kPassPauseMs);
    if (!keepGoing()) return Outcome::Stopped;
  }
}

int CmdListJobs::ReadCmdList() {
  SetResult({JobResult::Kind::Stopped, -1, {}});
  // The table snapshot is the starting point, so record bytes an answer does not carry keep their
  // values from the table. Each answer overwrites its own line's entry in coverage.
  CmdLineRecords records = table_.Snapshot();
  AreaCoverage coverage = WholeAreaCoverage();
  const Outcome outcome = ReadLines(
      &records, [this] { return !cancel.load() && worker_.JobMayContinue(kRunReadList); },
      [&](int line) {
        // line is 1-based and the table is 0-based. Each line read is stored in the table at once
        // and then reported.
        table_.Set(line - 1, records[static_cast<size_t>(line - 1)]);
        if (jobReports_.lineDone) jobReports_.lineDone(line);
      },
      &coverage);
  if (outcome == Outcome::Done) {
    SetResult({JobResult::Kind::Succeeded, -1, ReadCompletedText()});
    // The worker is returned to idle only if it is still in the read-back state. listRead then
    // gets a fresh snapshot of the table along with the coverage.
    worker_.CompareAndSetRunState(kRunReadList, kRunIdle);
    Status(ReadCompletedText());
    if (reporter_.listRead) reporter_.listRead(table_.Snapshot(), coverage);
    worker_.Pause(kPassPauseMs);
  } else if (outcome == Outcome::Failed) {
    SetResult({JobResult::Kind::NoAnswer, -1, ReadFailedText()});
    worker_.CompareAndSetRunState(kRunReadList, kRunIdle);
    Status(ReadFailedText());
    worker_.Pause(1000);
    worker_.Pause(kPassPauseMs);
  } else if (cancel.load()) {
    Status(ReadCancelledText());
  }
  if (jobReports_.jobEnded) jobReports_.jobEnded(outcome == Outcome::Done);
  return DeviceWorker::kPauseDefault;
}

CmdListJobs::Outcome CmdListJobs::ReadLines(CmdLineRecords* records, const std::function<bool()>& keepGoing,
                                            const std::function<void(int line)>& onLine, AreaCoverage* coverage) {
  const int limit = Limit();
  int received = 0;       // lines received so far
  uint8_t failures = 0;   // failed attempts in a row

  for (;;) {
    // Lines are requested in order, 1 to 32. received moves on only after an accepted answer, so a
    // failed pass asks for the same line again.
    const auto line = static_cast<uint8_t>(received + 1);
    const uint8_t payload[] = {line};
    // keepGoing is not passed to the request; it is checked only after each pass.
    const Reply reply = link_.Request(CMD_LIST_READ, payload, kReadAttempts);
    // The record bytes start at frame byte 4, and count - 4 of them are command-area bytes (a
    // count of 36 gives 32).
    if (reply.valid() && reply.status() == 0 && reply.frame()[3] == line) {
      const int count = ReadBackRecordBytes(reply.length(), limit);
      SetRecordBytes((*records)[static_cast<size_t>(line - 1)], reply.frame() + 4, count);
      if (coverage) (*coverage)[static_cast<size_t>(line - 1)] = count - 4;
      received = line;
      failures = 0;
      if (onLine) onLine(line);
      if (line == kCmdLineCount) return Outcome::Done;
    } else if (failures > kMaxFailures) {
      return Outcome::Failed;
    } else {
      ++failures;
    }
    worker_.Pause(kPassPauseMs);
    if (!keepGoing()) return Outcome::Stopped;
  }
}

}  // namespace dalvo
