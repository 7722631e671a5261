#pragma once
// Which areas of a window hold edits that differ from what was last read from
// the device, burnt or written into it, loaded from a file or saved to one.
//
// An area is known by a snapshot of its contents (one text per item: a list
// row, a control). Marking it saved takes the snapshot as its baseline; the
// area is dirty while its snapshot differs from the baseline, so an edit that
// is undone by hand leaves it clean again. Callers recheck an area when its
// controls change (WatchControls connects that for plain controls).
#include <QObject>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

class QWidget;

namespace dalvo {

class UnsavedChanges : public QObject {
  Q_OBJECT

 public:
  enum class Area { CommandList, SerialSettings, SwitchSettings, ByteStream, ModbusMaster };
  using Snapshot = QStringList;

  using QObject::QObject;

  // Registers an area with the way to take its snapshot; the baseline is the
  // snapshot of now.
  void Track(Area area, std::function<Snapshot()> snapshot);
  // Registers an area made of controls of root (edits: their text; combo
  // boxes: their selected index; check boxes: their state) and rechecks it
  // whenever one of them changes.
  void WatchControls(Area area, QWidget* root, std::initializer_list<int> ids);

  // The area now holds what was read, burnt, loaded or saved.
  void MarkSaved(Area area);
  // The area held `snapshot` when it was burnt or saved (taken when the job
  // began); it is dirty again if it has changed since.
  void MarkSaved(Area area, const Snapshot& snapshot);
  // Every area tracked, e.g. once the window has its start values.
  void MarkAllSaved();

  // Compares the area with its baseline again (after a change).
  void Recheck(Area area);

  bool IsDirty(Area area) const;
  bool AnyDirty() const;
  std::vector<Area> DirtyAreas() const;
  // Positions (0-based) of the items that differ from the baseline.
  std::vector<int> ChangedItems(Area area) const;
  // The area's snapshot of now (empty when it is not tracked).
  Snapshot Take(Area area) const;

 signals:
  void dirtyChanged(dalvo::UnsavedChanges::Area area, bool dirty);

 private:
  struct Tracked {
    std::function<Snapshot()> snapshot;
    Snapshot baseline;
    bool dirty = false;
  };
  void Set(Area area, Tracked& t, bool dirty);

  std::map<Area, Tracked> areas_;
};

// What holds unsaved edits, one area a line ("The command list (lines 3, 5)").
QString DescribeUnsaved(const UnsavedChanges& unsaved);

}  // namespace dalvo
