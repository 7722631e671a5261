#pragma once
// One backup restored into each converter as it is plugged in: the bus is
// looked at again and again; every converter of the family that appears (a
// path not seen before, or one that comes back with another serial number) is
// taken up once: skipped when it is another model (unless forced) or a unit
// already done in this run (by serial number), else restored and verified.
// Runs on whatever thread calls it; it opens each unit on the link in turn.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "commission/device_backup.h"
#include "commission/device_jobs.h"
#include "device/hid_transport.h"

namespace dalvo {

class CmdListJobs;
class DeviceLink;

namespace commission {

struct UnitOutcome {
  enum class Result { Done, Failed, OtherModel, AlreadyDone };
  QDateTime time;            // when the unit was taken up (local time)
  QString serial, model, path;
  Result result = Result::Failed;
  QString detail;            // why it failed
  QStringList differences;   // what the read-back showed different (a failed verify)
  DeviceJobs::Failure failure = DeviceJobs::Failure::None;   // what ended a failed restore
  bool inaccessible = false;   // it could not be opened for want of access rights
  bool interrupted = false;    // keepGoing() ended its restore: it is written in part
  bool skipped() const { return result == Result::OtherModel || result == Result::AlreadyDone; }
};

struct EachSummary {
  int done = 0, failed = 0, skipped = 0;
};

class EachUnitRestore {
 public:
  // force: restore into units of another model too. only: a path or
  // "serial:NNNN" that restricts the units taken up (empty: all of them).
  EachUnitRestore(DeviceLink& link, CmdListJobs& lists, DeviceBackup backup, bool force, QString only = {});

  // One look at the bus: the units that appeared since the last look are taken
  // up in enumeration order. onStart is told before a unit is restored, onUnit
  // after each unit with its outcome. keepGoing() false ends the look early;
  // a unit in the middle of its restore then counts as failed (it was written
  // in part). takeMore (if given) false takes up no further unit but lets the
  // one in work finish. Returns the number of units taken up.
  int Look(const std::function<bool()>& keepGoing, const Progress& progress,
           const std::function<void(const HidInterfaceInfo&)>& onStart,
           const std::function<void(const UnitOutcome&)>& onUnit, const std::function<bool()>& takeMore = {});

  // The interface at path left the bus: whatever appears there next is a new unit.
  void Removed(const QString& path);

  EachSummary summary() const { return summary_; }
  const std::vector<UnitOutcome>& outcomes() const { return outcomes_; }

  // "done", "failed: ...", "skipped: another model", "skipped: already done".
  static QString ResultText(const UnitOutcome& outcome);
  // One line per unit: time, serial, model, result (tab-separated).
  static QString UnitLine(const UnitOutcome& outcome);
  static QString SummaryText(const EachSummary& summary);

 private:
  bool Wanted(const HidInterfaceInfo& unit) const;
  UnitOutcome Serve(const HidInterfaceInfo& unit, const std::function<bool()>& keepGoing, const Progress& progress,
                    const std::function<void(const HidInterfaceInfo&)>& onStart);

  DeviceLink& link_;
  DeviceJobs jobs_;
  DeviceBackup backup_;
  bool force_;
  QString only_;
  std::map<QString, QString> present_;   // folded path -> serial number, as last seen
  std::set<QString> done_;               // serial numbers restored and verified
  EachSummary summary_;
  std::vector<UnitOutcome> outcomes_;
};

}  // namespace commission
}  // namespace dalvo
