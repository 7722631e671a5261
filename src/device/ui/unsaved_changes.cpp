/*
 * Tracks each area's dirtiness by comparing a snapshot function's result with a stored baseline.
 * Track stores the function and takes the first baseline at once, MarkSaved replaces the baseline,
 * and Recheck compares again. Set emits dirtyChanged only when an area's flag actually flips.
 * WatchControls builds a snapshot over controls and connects their change signals to Recheck.
 * DescribeUnsaved turns the dirty areas into one line each.
 */
#include "device/ui/unsaved_changes.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include "device/ui/controls.h"

namespace dalvo {

// Tracking an area again replaces its function and baseline and leaves it clean without emitting
// dirtyChanged, even if it was dirty.
void UnsavedChanges::Track(Area area, std::function<Snapshot()> snapshot) {
  Tracked t;
  t.snapshot = std::move(snapshot);
  t.baseline = t.snapshot();
  areas_[area] = std::move(t);
}

// MustCtl aborts when an id is missing. Controls are held as QPointer, so a control deleted later
// reads as null; widget kinds other than edit, combo box and button get no connection.
void UnsavedChanges::WatchControls(Area area, QWidget* root, std::initializer_list<int> ids) {
  std::vector<QPointer<QWidget>> controls;
  for (int id : ids) {
    QWidget* w = MustCtl<QWidget>(root, id);
    controls.emplace_back(w);
    const auto recheck = [this, area] { Recheck(area); };
    if (auto* e = qobject_cast<QLineEdit*>(w))
      connect(e, &QLineEdit::textChanged, this, recheck);
    else if (auto* c = qobject_cast<QComboBox*>(w))
      connect(c, &QComboBox::currentIndexChanged, this, recheck);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
      connect(b, &QAbstractButton::toggled, this, recheck);
  }
  Track(area, [controls] {
    Snapshot s;
    for (const auto& w : controls) {
      // A deleted or unsupported control contributes an empty text; a button gives "0" or "1".
      if (auto* e = qobject_cast<QLineEdit*>(w.data()))
        s << e->text();
      else if (auto* c = qobject_cast<QComboBox*>(w.data()))
        s << QString::number(c->currentIndex());
      else if (auto* b = qobject_cast<QAbstractButton*>(w.data()))
        s << QString::number(b->isChecked());
      else
        s << QString();
    }
    return s;
  });
}

// Repeated rechecks that find the same state emit nothing.
void UnsavedChanges::Set(Area area, Tracked& t, bool dirty) {
  if (t.dirty == dirty) return;
  t.dirty = dirty;
  emit dirtyChanged(area, dirty);
}

void UnsavedChanges::MarkSaved(Area area) {
  auto it = areas_.find(area);
  if (it == areas_.end()) return;
  // The current contents become the baseline, so the area is clean by construction.
  it->second.baseline = it->second.snapshot();
  Set(area, it->second, false);
}

// Recheck compares now against the given snapshot, so edits made while the job ran keep the area
// dirty.
void UnsavedChanges::MarkSaved(Area area, const Snapshot& snapshot) {
  auto it = areas_.find(area);
  if (it == areas_.end()) return;
  it->second.baseline = snapshot;
  Recheck(area);
}

void UnsavedChanges::MarkAllSaved() {
  for (auto& [area, t] : areas_) MarkSaved(area);
}

void UnsavedChanges::Recheck(Area area) {
  auto it = areas_.find(area);
  if (it == areas_.end()) return;
  Set(area, it->second, it->second.snapshot() != it->second.baseline);
}

bool UnsavedChanges::IsDirty(Area area) const {
  auto it = areas_.find(area);
  return it != areas_.end() && it->second.dirty;
}

bool UnsavedChanges::AnyDirty() const { return !DirtyAreas().empty(); }

std::vector<UnsavedChanges::Area> UnsavedChanges::DirtyAreas() const {
  std::vector<Area> out;
  for (const auto& [area, t] : areas_)
    if (t.dirty) out.push_back(area);
  return out;
}

// Positions are compared up to the longer list, a missing item counting as an empty text; e.g.
// baseline {"a","b"} and now {"a","c","d"} give {1, 2}.
std::vector<int> UnsavedChanges::ChangedItems(Area area) const {
  std::vector<int> out;
  auto it = areas_.find(area);
  if (it == areas_.end()) return out;
  const Snapshot now = it->second.snapshot();
  const Snapshot& base = it->second.baseline;
  const qsizetype n = std::max(now.size(), base.size());
  for (qsizetype i = 0; i < n; ++i) {
    const QString a = i < now.size() ? now[i] : QString();
    const QString b = i < base.size() ? base[i] : QString();
    if (a != b) out.push_back(static_cast<int>(i));
  }
  return out;
}

// Calls the snapshot function afresh; it does not return the baseline.
UnsavedChanges::Snapshot UnsavedChanges::Take(Area area) const {
  auto it = areas_.find(area);
  return it == areas_.end() ? Snapshot() : it->second.snapshot();
}

// Areas come in enum order from DirtyAreas; command-list positions are shown 1-based, and lines
// are joined with CR LF.
QString DescribeUnsaved(const UnsavedChanges& unsaved) {
  QStringList lines;
  for (UnsavedChanges::Area area : unsaved.DirtyAreas()) {
    switch (area) {
      case UnsavedChanges::Area::CommandList: {
        QStringList numbers;
        for (int i : unsaved.ChangedItems(area)) numbers << QString::number(i + 1);
        lines << QCoreApplication::translate("Unsaved", "The command list (lines %1)")
                     .arg(numbers.join(QStringLiteral(", ")));
        break;
      }
      case UnsavedChanges::Area::SerialSettings:
        lines << QCoreApplication::translate("Unsaved", "The serial hardware settings");
        break;
      case UnsavedChanges::Area::SwitchSettings:
        lines << QCoreApplication::translate("Unsaved", "The switch input settings");
        break;
      case UnsavedChanges::Area::ByteStream:
        lines << QCoreApplication::translate("Unsaved", "The DMX512 to RS485/232 byte stream settings");
        break;
      case UnsavedChanges::Area::ModbusMaster:
        lines << QCoreApplication::translate("Unsaved", "The Modbus RTU master settings");
        break;
    }
  }
  return lines.join(QStringLiteral("\r\n"));
}

}  // namespace dalvo
