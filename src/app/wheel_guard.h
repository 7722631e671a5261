#pragma once
// The mouse wheel over a window that scrolls: a combo box, spin box or slider
// takes the wheel only while it has the keyboard focus; otherwise the scroll
// area around it gets the wheel, so scrolling past a control never changes it.
#include <QObject>

class QWidget;

namespace dalvo {

class WheelGuard : public QObject {
  Q_OBJECT
 public:
  // Guards the value controls inside root (those there now); they also stop
  // taking the focus from the wheel.
  explicit WheelGuard(QWidget* root);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace dalvo
