/*
 * Gives every object whose class name is QComboBox its own accessible interface, through a factory
 * that InstallComboBoxAccessibility registers with QAccessible. The interface keeps Qt's combo box
 * shape: the popup list is child 0, the line edit of an editable box is child 1, and both actions
 * open or close the list. It also serves the current entry as read-only text. The first interface
 * built for a box connects its currentIndexChanged signal to ReportEntry, which raises a Focus
 * event on the list cell so that a new entry is read out while the list is closed.
 */
#include "device/ui/combo_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace dalvo {
namespace {

// Dynamic property marking a box whose change signal is already connected, so a later
// ComboAccessible for the same box does not connect again and report each change twice.
constexpr char kWatched[] = "dalvoEntryReported";

// For an editable box the entry is what its line edit holds, which may be typed text that is not
// in the list.
QString CurrentText(const QComboBox* c) { return c->isEditable() ? c->lineEdit()->text() : c->currentText(); }

// Only labels that are direct children of w's parent are searched; a widget without a parent never
// counts as labelled.
bool HasLabel(const QWidget* w) {
  if (!w->parentWidget()) return false;
  for (const QLabel* l : w->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (l->buddy() == w) return true;
  return false;
}

// The entry `row` of the closed list reported focused, so that it is read out.
void ReportEntry(QComboBox* c, int row) {
  // Nothing is reported when no assistive technology listens, when the index is -1 (box cleared or
  // emptied), when the box lacks focus (a change made elsewhere), or when the popup is open,
  // because the open list reports its own focus.
  if (!QAccessible::isActive() || row < 0 || !c->hasFocus() || c->view()->isVisible()) return;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(c->view());
  if (!list || !list->tableInterface()) return;
  // The cell sits at the box's model column, e.g. row 2, column 0 for a plain one-column model.
  QAccessibleInterface* entry = list->tableInterface()->cellAt(row, c->modelColumn());
  if (!entry) return;
  QAccessibleEvent focused(entry, QAccessible::Focus);
  QAccessible::updateAccessibility(&focused);
}

class ComboAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  // The connection's context is the box itself, so it lasts as long as the box does, not as long
  // as this interface object.
  explicit ComboAccessible(QComboBox* c) : QAccessibleWidget(c, QAccessible::ComboBox) {
    if (!c->property(kWatched).toBool()) {
      c->setProperty(kWatched, true);
      QObject::connect(c, &QComboBox::currentIndexChanged, c, [c](int row) { ReportEntry(c, row); });
    }
  }

  // Text queries get this object as its QAccessibleTextInterface base; every other interface type
  // is answered by QAccessibleWidget.
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  // As Qt's own combo box: the list, and the edit of an editable box.
  int childCount() const override { return combo()->isEditable() ? 2 : 1; }
  // Index 1 exists only while the box is editable; any other index gives nullptr.
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(combo()->view());
    if (index == 1 && combo()->isEditable()) return QAccessible::queryAccessibleInterface(combo()->lineEdit());
    return nullptr;
  }
  // Inverse of child(): -1 for an interface that is neither the list nor the line edit.
  int indexOfChild(const QAccessibleInterface* c) const override {
    if (c->object() == combo()->view()) return 0;
    if (combo()->isEditable() && c->object() == combo()->lineEdit()) return 1;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    if (combo()->isEditable() && combo()->lineEdit()->rect().contains(x, y)) return child(1);
    return nullptr;
  }
  // A non-editable box holds the focus itself, so no child is given.
  QAccessibleInterface* focusChild() const override { return combo()->isEditable() ? child(1) : nullptr; }

  QString text(QAccessible::Text t) const override {
    QString s;
    switch (t) {
      case QAccessible::Name:
#ifdef Q_OS_UNIX
        // On Linux a label names the box by a relation and the box's name is
        // its entry; a box without a label is named by its description.
        s = HasLabel(combo()) ? CurrentText(combo()) : combo()->accessibleName();
        if (s.isEmpty()) s = combo()->accessibleDescription();
#else
        s = QAccessibleWidget::text(t);
#endif
        break;
      case QAccessible::Value: s = CurrentText(combo()); break;
      default: break;
    }
    // An empty result falls back to QAccessibleWidget's text, e.g. an unlabelled box with neither
    // accessibleName nor description, or an empty entry asked for as Value.
    return s.isEmpty() ? QAccessibleWidget::text(t) : s;
  }
  // Always expandable; expanded exactly while the popup list is visible.
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = combo()->view()->isVisible();
    return s;
  }
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  // Both action names toggle the list: hide it when it is shown, show it otherwise; any other name
  // is ignored.
  void doAction(const QString& name) override {
    if (name != showMenuAction() && name != pressAction()) return;
    if (combo()->view()->isVisible())
      combo()->hidePopup();
    else
      combo()->showPopup();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // The text: the current entry, read only, without a caret or selection.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // A negative end or one past the text is clamped to its length; e.g. with entry "9600", text(1,
  // -1) gives "600" and text(4, 4) gives an empty string.
  QString text(int start, int end) const override {
    const QString s = CurrentText(combo());
    if (end < 0 || end > s.size()) end = static_cast<int>(s.size());
    return start < 0 || start >= end ? QString() : s.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(CurrentText(combo()).size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  // One run over the whole entry, from 0 to its length, with no attributes.
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  // widget() is the QComboBox passed to the constructor, so this cast always holds.
  QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// Any other object gets nullptr, leaving it to the other factories and Qt's built-in interfaces.
QAccessibleInterface* ComboFactory(const QString& className, QObject* object) {
  // Installed after Qt's own factory, it is asked first.
  if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
    return new ComboAccessible(static_cast<QComboBox*>(object));
  return nullptr;
}

}  // namespace

void InstallComboBoxAccessibility() { QAccessible::installFactory(&ComboFactory); }

}  // namespace dalvo
