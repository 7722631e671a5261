#pragma once
// Controls of the windows are known by their numeric ids (1000..1127). Each
// control carries the object name "c<id>" (c1020) so that any part of the program
// can reach it inside its window.
#include <QString>
#include <QWidget>

namespace dalvo {

inline QString ControlName(int id) { return QStringLiteral("c%1").arg(id); }

// The control with id inside root (nullptr when absent).
template <class T = QWidget>
T* Ctl(const QWidget* root, int id) {
  return root->findChild<T*>(ControlName(id));
}

// Like Ctl, but the control must exist (aborts with a clear message otherwise).
template <class T = QWidget>
T* MustCtl(const QWidget* root, int id) {
  T* w = Ctl<T>(root, id);
  if (!w) qFatal("control %d missing or of another kind", id);
  return w;
}

}  // namespace dalvo
