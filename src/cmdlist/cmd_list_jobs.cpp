#include "cmdlist/cmd_list_jobs.h"

#include <QCoreApplication>
#include <algorithm>

#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame.h"

namespace dalvo {
namespace {

constexpr int kBeginAttempts = 5;
constexpr int kWriteAttempts = 2;
constexpr int kReadAttempts = 1;
constexpr int kMaxFailures = 100;       // the failure after 101 counted ones ends the job
constexpr int kReadBackMinBytes = 36;   // record bytes every read-back answer carries
constexpr int kPassPauseMs = 10;

}  // namespace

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
QString CmdListJobs::ReadCompletedText() {
  return QCoreApplication::translate("CommandList", "Read command list completed!");
}
QString CmdListJobs::ReadFailedText() {
  return QCoreApplication::translate("CommandList", "USB communication timeout error! Reading list failed!");
}

void CmdListJobs::Status(const QString& text) const {
  if (reporter_.status) reporter_.status(text);
}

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

int CmdListJobs::ReadBackRecordBytes(uint8_t lengthByte, int limit) {
  // Payload: status, line number, then the record bytes.
  const int carried = std::min<int>(lengthByte, kMaxPayload) - 2;
  const int most = 4 + std::clamp(limit, 0, kCmdAreaSize);
  return std::max(kReadBackMinBytes, std::min(carried, most));
}

int CmdListJobs::BurnCmdList() {
  const int limit = Limit();
  // The records as the burn button rebuilt them; edits made while the burn
  // runs cannot change what is being burnt.
  const CmdLineRecords records = table_.Snapshot();
  auto mayContinue = [this] { return worker_.JobMayContinue(kRunBurnList); };
  int next = 0;          // index of the next line to consider
  uint8_t failures = 0;  // failed line attempts since the begin command

  for (;;) {
    const uint8_t step = burnStep.load();
    if (step == 1) {
      const Reply reply = link_.Request(CMD_LIST_BEGIN, {}, kBeginAttempts, mayContinue);
      failures = 0;
      if (reply.valid() && reply.status() == 0) {
        burnStep = 2;
        Status(StartBurningText());
        worker_.Pause(1000);
      }
    } else if (step == 2) {
      int i = next;
      while (i < kCmdLineCount && records[static_cast<size_t>(i)].cmdCount == 0) ++i;
      if (i == kCmdLineCount) {
        burnStep = 0;
        Status(BurnSuccessText());
        return DeviceWorker::kPauseDefault;
      }
      const auto payload = ListWritePayload(i, records[static_cast<size_t>(i)], limit);
      const Reply reply = link_.Request(CMD_LIST_WRITE, payload, kWriteAttempts, mayContinue);
      if (reply.valid() && reply.status() == 0 && reply.frame()[3] == i + 1) {
        next = i + 1;
        if (next == kCmdLineCount) {
          burnStep = 0;
          Status(BurnSuccessText());
          worker_.Pause(1000);
        }
      } else if (failures > kMaxFailures) {
        burnStep = 0;
        Status(BurnFailedText());
        worker_.Pause(500);
      } else {
        ++failures;
      }
    }
    if (burnStep.load() == 0) return DeviceWorker::kPauseDefault;
    worker_.Pause(kPassPauseMs);
    if (!mayContinue()) return DeviceWorker::kPauseDefault;
  }
}

int CmdListJobs::ReadCmdList() {
  const int limit = Limit();
  int received = 0;       // lines received so far
  uint8_t failures = 0;   // failed attempts in a row

  for (;;) {
    const auto line = static_cast<uint8_t>(received + 1);
    const uint8_t payload[] = {line};
    const Reply reply = link_.Request(CMD_LIST_READ, payload, kReadAttempts);
    if (reply.valid() && reply.status() == 0 && reply.frame()[3] == line) {
      const int count = ReadBackRecordBytes(reply.length(), limit);
      table_.Update(line - 1, [&](CmdLineRecord& record) {
        SetRecordBytes(record, reply.frame() + 4, count);
      });
      received = line;
      failures = 0;
      if (line == kCmdLineCount) {
        worker_.CompareAndSetRunState(kRunReadList, kRunIdle);
        Status(ReadCompletedText());
        if (reporter_.listRead) reporter_.listRead(table_.Snapshot());
      }
    } else if (failures > kMaxFailures) {
      worker_.CompareAndSetRunState(kRunReadList, kRunIdle);
      Status(ReadFailedText());
      worker_.Pause(1000);
    } else {
      ++failures;
    }
    worker_.Pause(kPassPauseMs);
    if (!worker_.JobMayContinue(kRunReadList)) return DeviceWorker::kPauseDefault;
  }
}

}  // namespace dalvo
