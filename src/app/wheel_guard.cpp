#include "app/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QCoreApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QScrollBar>
#include <QEvent>
#include <QWidget>

namespace dalvo {

WheelGuard::WheelGuard(QWidget* root) : QObject(root) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // Scroll bars keep their wheel: scrolling is their job.
    const bool valueControl = qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                              (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w));
    if (!valueControl) continue;
    if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
    w->installEventFilter(this);
  }
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* w = static_cast<QWidget*>(watched);
    if (!w->hasFocus()) {
      // Not the control's: the scroll area around it scrolls (the deltas
      // count, not the position).
      for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
          QCoreApplication::sendEvent(area->viewport(), event);
          return true;
        }
      }
      event->ignore();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace dalvo
