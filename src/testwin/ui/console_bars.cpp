/*
 * Gives the console's scroll bars fixed keyboard steps and presents a DMX fader to assistive
 * technologies as a level rather than a position. StepScrollBar maps keys to slider actions.
 * LevelFader inverts the scale and, when the first one is built, installs a factory that wraps
 * each LevelFader in LevelFaderAccessible. That wrapper reads and writes through level() and
 * setLevel() and steps through triggerAction, so every route ends in valueChanged.
 */
#include "testwin/ui/console_bars.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <algorithm>

namespace dalvo {
namespace {

// The fader to an assistive technology: its value is the level, and the
// increase and decrease actions step it as the arrow keys do.
class LevelFaderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit LevelFaderAccessible(LevelFader* fader) : QAccessibleWidget(fader, QAccessible::Slider) {}

  // Handing out the value interface is what lets the bridge reach currentValue, setCurrentValue
  // and the limits below.
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return QString::number(fader()->level());
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return fader()->level(); }
  void setCurrentValue(const QVariant& value) override { fader()->setLevel(value.toInt()); }
  // The limits are the positions turned into levels: with the range 0..255, position 0 is level
  // 255 and position 255 is level 0.
  QVariant maximumValue() const override { return LevelFader::kTop - fader()->minimum(); }
  QVariant minimumValue() const override { return LevelFader::kTop - fader()->maximum(); }
  QVariant minimumStepSize() const override { return fader()->singleStep(); }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (fader()->isEnabled()) names << increaseAction() << decreaseAction();
    return names;
  }
  void doAction(const QString& name) override {
    // A step up the bar raises the level: the line-up step of the Up key.
    if (name == increaseAction())
      fader()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (name == decreaseAction())
      fader()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else
      QAccessibleWidget::doAction(name);
  }

 private:
  LevelFader* fader() const { return static_cast<LevelFader*>(widget()); }
};

QAccessibleInterface* LevelFaderFactory(const QString& className, QObject* object) {
  // Only the exact LevelFader class name matches; for every other object the factory returns
  // nullptr, so Qt uses its own interfaces.
  if (object && object->isWidgetType() && className == QLatin1String(LevelFader::staticMetaObject.className()))
    return new LevelFaderAccessible(static_cast<LevelFader*>(object));
  return nullptr;
}

}  // namespace

StepScrollBar::StepScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void StepScrollBar::keyPressEvent(QKeyEvent* event) {
  SliderAction action = SliderNoAction;
  // Keys are mapped only with no modifier or the keypad modifier, so Shift+Up, for example, goes
  // to QScrollBar's own handling.
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    switch (event->key()) {
      case Qt::Key_Left:
      case Qt::Key_Up: action = SliderSingleStepSub; break;
      case Qt::Key_Right:
      case Qt::Key_Down: action = SliderSingleStepAdd; break;
      case Qt::Key_PageUp: action = SliderPageStepSub; break;
      case Qt::Key_PageDown: action = SliderPageStepAdd; break;
      case Qt::Key_Home: action = SliderToMinimum; break;
      case Qt::Key_End: action = SliderToMaximum; break;
      default: break;
    }
  }
  // Keys that are not mapped keep the base class's behaviour.
  if (action == SliderNoAction) {
    QScrollBar::keyPressEvent(event);
    return;
  }
  triggerAction(action);
  // Accepting the event keeps the key from reaching the parent dialog.
  event->accept();
}

LevelFader::LevelFader(QWidget* parent) : StepScrollBar(Qt::Vertical, parent) {
  // The static local runs the lambda only once, so the factory is installed a single time however
  // many faders are built.
  static const bool installed = [] {
    QAccessible::installFactory(&LevelFaderFactory);
    return true;
  }();
  (void)installed;
  setRange(0, kTop);
  setSingleStep(1);
  setPageStep(5);
  // Position 255 puts the thumb at the bottom, so a new fader shows level 0.
  setValue(kTop);
}

// For example, setLevel(300) clamps to 255 and moves the thumb to position 0, and setLevel(-5)
// clamps to 0 and moves it to position 255.
void LevelFader::setLevel(int level) { setValue(kTop - std::clamp(level, 0, kTop)); }

}  // namespace dalvo
