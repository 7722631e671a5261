#pragma once
// Moving the command table between the tool and the device, on the device
// worker: the burn (run state 2) writes every line that holds commands, the
// read-back (run state 3) reads all 32 lines.
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "cmdlist/cmd_list.h"
#include "device/job_result.h"

namespace dalvo {

class DeviceLink;
class DeviceWorker;

class CmdListJobs {
 public:
  // How the jobs report; called on the worker thread (implementations post to
  // the window).
  struct Reporter {
    std::function<void(const QString&)> status;          // replaces the status text
    // All 32 lines were read back; coverage tells how much of each line's
    // command area its answer carried.
    std::function<void(const CmdLineRecords&, const AreaCoverage& coverage)> listRead;
  };
  // What a window follows of the worker jobs (set before the worker starts;
  // called on the worker thread): the number of each line written (burn) or
  // read (read-back), and the end of the job (done: it ended as it should).
  struct JobReports {
    std::function<void(int line)> lineDone;
    std::function<void(bool done)> jobEnded;
  };
  void SetJobReports(JobReports reports) { jobReports_ = std::move(reports); }

  CmdListJobs(DeviceLink& link, DeviceWorker& worker, CmdLineTable& table, Reporter reporter);

  // 1: the begin command is to be sent, 2: lines are being sent, 0: the burn has
  // ended. The burn button sets 1 before it sets run state 2.
  std::atomic<uint8_t> burnStep{0};

  // What the device said no to during the last burn (BurnRecords resets them
  // when it starts): refused begin commands, refused lines, and the last
  // non-zero status byte of a refusal. The window repeats a refused begin
  // command without a limit; the command line and the restore stop after a few.
  std::atomic<int> beginRefusals{0};
  std::atomic<int> lineRefusals{0};
  std::atomic<uint8_t> refusedStatus{0};
  static constexpr int kMostBeginRefusals = 5;

  // Set to end a running burn or read-back at its next step (the window's
  // Cancel); the buttons clear it before they start a job.
  std::atomic<bool> cancel{false};

  // The jobs; each runs to its end and returns the worker's usual pause. The
  // burn gives up, with the refusal text, after kMostBeginRefusals refused
  // begin commands or when it failed on refused lines.
  int BurnCmdList();
  int ReadCmdList();
  // How the last burn or read-back ended (kind Stopped while one runs). Read
  // it after the job has returned.
  JobResult result() const;

  // The steps of the jobs, for callers of their own (the whole-device backup
  // and restore): they run on the calling thread, pace with the worker's
  // pauses and end early (Stopped) as soon as keepGoing() says so.
  enum class Outcome { Done, Failed, Stopped };
  // The burn from `step` on (1: send the begin command first; the caller sets
  // it); status gets the burn's texts, onLine the number of each line written.
  Outcome BurnRecords(const CmdLineRecords& records, std::atomic<uint8_t>& step,
                      const std::function<bool()>& keepGoing, const std::function<void(const QString&)>& status,
                      const std::function<void(int line)>& onLine);
  // Reads lines 1..32 into *records (each answer overwrites the bytes it
  // carries; *coverage, if given, gets how many command-area bytes that was);
  // onLine gets the number of each line read.
  Outcome ReadLines(CmdLineRecords* records, const std::function<bool()>& keepGoing,
                    const std::function<void(int line)>& onLine, AreaCoverage* coverage = nullptr);

  // Payload of CMD_LIST_WRITE for line index i: line number, then the first
  // limit + 4 record bytes (count, enabled, interval, first `limit` area bytes).
  static std::vector<uint8_t> ListWritePayload(int index, const CmdLineRecord& record, int limit);
  // How many record bytes a read-back answer gives: the 36 bytes (4 header
  // bytes and 32 area bytes) every answer carries, or up to 4 + limit when
  // the answer's length byte says it carries more.
  static int ReadBackRecordBytes(uint8_t lengthByte, int limit);

  static QString StartBurningText();
  static QString BurnSuccessText();
  static QString BurnFailedText();
  // A burn the device refused: its status byte, and that the burn failed.
  static QString RefusedText(uint8_t status);
  // A burn cancelled after writing `written` (line numbers; may be empty).
  static QString BurnCancelledText(const std::vector<int>& written);
  static QString ReadCompletedText();
  static QString ReadCancelledText();
  static QString ReadFailedText();

 private:
  void Status(const QString& text) const;
  void SetResult(JobResult result);
  int Limit() const;

  DeviceLink& link_;
  DeviceWorker& worker_;
  CmdLineTable& table_;
  Reporter reporter_;
  JobReports jobReports_;
  mutable std::mutex resultMutex_;
  JobResult result_;
};

}  // namespace dalvo
