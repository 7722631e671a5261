/*
 * Copies one backup into each wanted converter that shows up on the bus. Look enumerates the bus
 * and keeps the wanted interfaces in present_, keyed by case-folded path. A path not seen before,
 * or one seen again with another serial number, counts as an arrival and goes through Serve. Serve
 * skips other models (unless force_) and serial numbers already in done_; otherwise it opens the
 * unit through the link's path filter, writes and verifies it with DeviceJobs, and closes the
 * link. Look counts each outcome into summary_ and keeps it in outcomes_, and Removed makes a path
 * count as new again.
 */
#include "commission/each_unit_restore.h"

#include <QCoreApplication>
#include <chrono>

#include "device/device_link.h"

namespace dalvo::commission {

namespace {

// The bus is enumerated at most once per 300 ms during a restore; between those looks unitGoesOn
// reuses the last answer.
constexpr std::chrono::milliseconds kPresenceLook{300};

// Case-folded paths are the keys of present_, so two spellings that differ only in case are one
// entry.
QString Folded(const QString& path) { return path.toCaseFolded(); }

// True only when an interface has the same path (ignoring case) and the same serial number, so a
// different unit at the same path counts as absent.
bool Present(DeviceLink& link, const HidInterfaceInfo& unit) {
  for (const HidInterfaceInfo& info : link.transport().Enumerate()) {
    if (info.path.compare(unit.path, Qt::CaseInsensitive) == 0 && info.serialNumber == unit.serialNumber) return true;
  }
  return false;
}

}  // namespace

EachUnitRestore::EachUnitRestore(DeviceLink& link, CmdListJobs& lists, DeviceBackup backup, bool force, QString only)
    : link_(link), jobs_(link, lists), backup_(std::move(backup)), force_(force), only_(std::move(only)) {}

// Only accepted vendor and product ids pass. A "serial:" prefix (matched in any case) compares the
// text after its 7 characters exactly with the serial number; any other value of only_ must match
// the path, ignoring case.
bool EachUnitRestore::Wanted(const HidInterfaceInfo& unit) const {
  if (!IsAcceptedIdentity(unit.vendorId, unit.productId)) return false;
  if (only_.isEmpty()) return true;
  if (only_.startsWith(QLatin1String("serial:"), Qt::CaseInsensitive)) return unit.serialNumber == only_.mid(7);
  return unit.path.compare(only_, Qt::CaseInsensitive) == 0;
}

void EachUnitRestore::Removed(const QString& path) { present_.erase(Folded(path)); }

int EachUnitRestore::Look(const std::function<bool()>& keepGoing, const Progress& progress,
                          const std::function<void(const HidInterfaceInfo&)>& onStart,
                          const std::function<void(const UnitOutcome&)>& onUnit,
                          const std::function<bool()>& takeMore) {
  std::vector<HidInterfaceInfo> arrived;
  std::map<QString, QString> now;
  for (const HidInterfaceInfo& info : link_.transport().Enumerate()) {
    if (!Wanted(info)) continue;
    const QString key = Folded(info.path);
    now[key] = info.serialNumber;
    const auto seen = present_.find(key);
    // An arrival is a path missing from the last look, or the same path now reporting another
    // serial number.
    if (seen == present_.end() || seen->second != info.serialNumber) arrived.push_back(info);
  }
  present_ = std::move(now);   // units that left are forgotten

  int taken = 0;
  for (const HidInterfaceInfo& unit : arrived) {
    // takeMore is checked only before a unit is taken up, so a unit already being served finishes.
    if (!keepGoing() || (takeMore && !takeMore())) break;
    UnitOutcome outcome = Serve(unit, keepGoing, progress, onStart);
    switch (outcome.result) {
      case UnitOutcome::Result::Done: ++summary_.done; break;
      case UnitOutcome::Result::Failed: ++summary_.failed; break;
      // OtherModel and AlreadyDone both count as skipped.
      default: ++summary_.skipped; break;
    }
    if (outcome.result == UnitOutcome::Result::Failed && !Present(link_, unit)) {
      // It left while it was served: whatever comes at its path is new.
      present_.erase(Folded(unit.path));
    }
    outcomes_.push_back(outcome);
    ++taken;
    // onUnit gets the stored element, which stays valid only until the next push_back.
    if (onUnit) onUnit(outcomes_.back());
  }
  return taken;
}

UnitOutcome EachUnitRestore::Serve(const HidInterfaceInfo& unit, const std::function<bool()>& keepGoing,
                                   const Progress& progress,
                                   const std::function<void(const HidInterfaceInfo&)>& onStart) {
  UnitOutcome o;
  o.time = QDateTime::currentDateTime();
  o.serial = unit.serialNumber;
  o.model = unit.product;
  o.path = unit.path;
  // The model name is compared with the backup's model, ignoring case; force_ bypasses the check.
  if (!force_ && unit.product.compare(backup_.identity.model, Qt::CaseInsensitive) != 0) {
    o.result = UnitOutcome::Result::OtherModel;
    return o;
  }
  // An empty serial number is never matched or recorded, so a unit without one is restored each
  // time it arrives.
  if (!unit.serialNumber.isEmpty() && done_.count(unit.serialNumber) != 0) {
    o.result = UnitOutcome::Result::AlreadyDone;
    return o;
  }
  // The result is preset to Failed, so every return below that does not set Done reports a
  // failure, including a verify that found differences.
  o.result = UnitOutcome::Result::Failed;
  if (onStart) onStart(unit);

  // The path filter makes FindDevice open this interface; the serial check catches a different
  // unit that took the path.
  link_.setPathFilter(unit.path);
  const FindResult found = link_.FindDevice();
  if (!found.opened || link_.serialNumber() != unit.serialNumber) {
    o.failure = DeviceJobs::Failure::Communication;
    o.inaccessible = found.inaccessible;
    o.detail = found.inaccessible ? QCoreApplication::translate("EachUnitRestore", "it cannot be opened (no access)")
                                  : QCoreApplication::translate("EachUnitRestore", "it could not be opened (it left, or it is not one of ours)");
    link_.Close();
    return o;
  }
  // The restore goes on while the unit is on the bus: one pulled out ends it
  // at once, not after the burn's retries (the bus is looked at every
  // kPresenceLookMs at most).
  auto lastLook = std::chrono::steady_clock::now();
  bool there = true;
  // Stops when the caller says stop, when the link has closed, or when the latest bus look no
  // longer finds this unit.
  auto unitGoesOn = [&] {
    if (!keepGoing() || !link_.deviceOpen()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLook >= kPresenceLook) {
      lastLook = now;
      there = Present(link_, unit);
    }
    return there;
  };
  QString error;
  // The read-back itself is not kept; only the differences go into the outcome.
  const bool written = jobs_.WriteDevice(backup_, unitGoesOn, progress, nullptr, &o.differences, &error);
  // Presence is checked before Close, so the detail can tell an unplugged unit apart from a stop
  // request.
  const bool stillThere = Present(link_, unit);
  link_.Close();
  if (!written) {
    o.failure = jobs_.lastFailure();
    // Interrupted is set only when the unit is still present and the caller asked to stop.
    o.interrupted = stillThere && !keepGoing();
    if (!stillThere)
      o.detail = QCoreApplication::translate("EachUnitRestore", "unplugged during the restore");
    else if (o.interrupted)
      o.detail = QCoreApplication::translate("EachUnitRestore", "interrupted during the restore");
    else
      o.detail = error;
    return o;
  }
  // A write whose read-back differs stays Failed and its serial number is not added to done_.
  if (!o.differences.isEmpty()) {
    o.detail = QCoreApplication::translate("EachUnitRestore", "%n value(s) read back differ from the backup", nullptr, static_cast<int>(o.differences.size()));
    return o;
  }
  o.result = UnitOutcome::Result::Done;
  if (!unit.serialNumber.isEmpty()) done_.insert(unit.serialNumber);
  return o;
}

QString EachUnitRestore::ResultText(const UnitOutcome& o) {
  switch (o.result) {
    case UnitOutcome::Result::Done: return QCoreApplication::translate("EachUnitRestore", "done");
    // simplified() collapses line breaks and runs of spaces, so the detail fits on one line.
    case UnitOutcome::Result::Failed: return QCoreApplication::translate("EachUnitRestore", "failed: %1").arg(QString(o.detail).simplified());
    case UnitOutcome::Result::OtherModel: return QCoreApplication::translate("EachUnitRestore", "skipped: another model");
    case UnitOutcome::Result::AlreadyDone: return QCoreApplication::translate("EachUnitRestore", "skipped: already done");
  }
  // Returns an empty string for a value outside the four results.
  return {};
}

QString EachUnitRestore::UnitLine(const UnitOutcome& o) {
  // Fields are joined with tabs, so a tab inside a field would break the columns.
  return QStringList{o.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), VisibleDeviceText(o.serial),
                     VisibleDeviceText(o.model), ResultText(o)}
      .join(QLatin1Char('\t'));
}

QString EachUnitRestore::SummaryText(const EachSummary& s) {
  return QCoreApplication::translate("EachUnitRestore", "Done %1, failed %2, skipped %3.").arg(s.done).arg(s.failed).arg(s.skipped);
}

}  // namespace dalvo::commission
