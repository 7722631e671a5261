#pragma once
// The frame trace in the main window: a checkable entry of the Device menu that
// asks for a file, starts the link's trace into it, and stops it again. The
// check mark follows the link (also for a trace started from the command line).
#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;

namespace dalvo {

struct WindowContext;

class TraceUi : public QObject {
  Q_OBJECT
 public:
  // Adds the entry to menu. baseDir gives the folder the file dialog opens in.
  TraceUi(WindowContext& ctx, QMenu* menu, std::function<QString()> baseDir, QObject* parent = nullptr);
  ~TraceUi() override;

  QAction* action() const { return action_; }

 public slots:
  // Checked: choose a file and start; unchecked: stop.
  void OnFrameTrace(bool checked);
  // The check mark from the link's state.
  void ShowState();

 private:
  WindowContext& ctx_;
  std::function<QString()> baseDir_;
  QAction* action_ = nullptr;
};

}  // namespace dalvo
