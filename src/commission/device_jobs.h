#pragma once
// Whole-device backup and restore on the device link: read every settings
// group and all 32 command lines; write every group, burn the lines, read
// everything back and compare. Built on the groups' requests and on the command
// list's burn and read-back; they run on whatever thread calls them (the
// window's worker, or the command line's main thread) and stop early when
// keepGoing() says so (a cancel, a reset, an unplugged device).
#include <QString>
#include <QStringList>
#include <functional>

#include "commission/device_backup.h"

namespace dalvo {

class CmdListJobs;
class DeviceLink;

namespace commission {

struct Progress {
  std::function<void(int maximum)> range;
  std::function<void(int position)> position;
  std::function<void(const QString&)> status;
};

class DeviceJobs {
 public:
  DeviceJobs(DeviceLink& link, CmdListJobs& lists);

  // Reads the device into *backup (identity from the link, remarks from
  // `remarks` where the line's command is the same, else empty; lines the
  // device sent only in part hold their whole commands and are named in
  // backup->incompleteLines). False with *error when a read failed or
  // keepGoing() ended it.
  bool ReadDevice(DeviceBackup* backup, const CmdListRows& remarks, const std::function<bool()>& keepGoing,
                  const Progress& progress, QString* error);

  // Writes backup into the device, then reads it all back into *readBack and
  // lists the differences in *differences (lines that came back only in part,
  // readBack->incompleteLines, are not compared: they could not be verified). False with *error when a write or a
  // read failed or keepGoing() ended it (what was written stays written).
  bool WriteDevice(const DeviceBackup& backup, const std::function<bool()>& keepGoing, const Progress& progress,
                   DeviceBackup* readBack, QStringList* differences, QString* error);

  // Attempts per settings read or write before it counts as failed.
  static constexpr int kAttempts = 3;

  // What ended the last ReadDevice or WriteDevice that failed.
  enum class Failure { None, Stopped, Communication, Refused, DoesNotFit };
  Failure lastFailure() const { return failure_; }

 private:
  DeviceLink& link_;
  CmdListJobs& lists_;
  Failure failure_ = Failure::None;
};

}  // namespace commission
}  // namespace dalvo
