#pragma once
// Moving the command table between the tool and the device, on the device
// worker: the burn (run state 2) writes every line that holds commands, the
// read-back (run state 3) reads all 32 lines.
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "cmdlist/cmd_list.h"

namespace dalvo {

class DeviceLink;
class DeviceWorker;

class CmdListJobs {
 public:
  // How the jobs report; called on the worker thread (implementations post to
  // the window).
  struct Reporter {
    std::function<void(const QString&)> status;          // replaces the status text
    std::function<void(const CmdLineRecords&)> listRead;  // all 32 lines were read back
  };

  CmdListJobs(DeviceLink& link, DeviceWorker& worker, CmdLineTable& table, Reporter reporter);

  // 1: the begin command is to be sent, 2: lines are being sent, 0: the burn has
  // ended. The burn button sets 1 before it sets run state 2.
  std::atomic<uint8_t> burnStep{0};

  // The jobs; each runs to its end and returns the worker's usual pause.
  int BurnCmdList();
  int ReadCmdList();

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
  static QString ReadCompletedText();
  static QString ReadFailedText();

 private:
  void Status(const QString& text) const;
  int Limit() const;

  DeviceLink& link_;
  DeviceWorker& worker_;
  CmdLineTable& table_;
  Reporter reporter_;
};

}  // namespace dalvo
