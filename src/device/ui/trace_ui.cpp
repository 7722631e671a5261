/*
 * Adds a checkable Frame trace entry to a menu and keeps its check mark equal to the link's
 * traceActive state. ShowState runs when the menu is about to show, after each start or stop
 * attempt, and when the link reports a failed trace. Checking asks for a file through the dialogs
 * and calls StartTrace; unchecking calls StopTrace. The failure callback set in the constructor
 * captures this, so the destructor clears it.
 */
#include "device/ui/trace_ui.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include "device/device_link.h"
#include "device/frame_trace.h"
#include "device/ui/user_dialogs.h"
#include "device/ui/window_context.h"

namespace dalvo {

TraceUi::TraceUi(WindowContext& ctx, QMenu* menu, std::function<QString()> baseDir, QObject* parent)
    : QObject(parent), ctx_(ctx), baseDir_(std::move(baseDir)) {
  action_ = menu->addAction(tr("Frame trace..."));
  action_->setObjectName(QStringLiteral("frameTraceAction"));
  action_->setCheckable(true);
  action_->setStatusTip(tr("Write every frame sent to the device and received from it to a text file"));
  connect(action_, &QAction::triggered, this, &TraceUi::OnFrameTrace);
  connect(menu, &QMenu::aboutToShow, this, &TraceUi::ShowState);
  ShowState();
  // A trace that stopped because its file took no more lines (a full disk) is
  // told in the status field.
  ctx_.link->SetTraceFailureCallback([this](const QString& reason) {
    // The check mark and status text are updated through postToWindow, not directly inside the
    // link's callback.
    ctx_.postToWindow([this, reason] {
      ShowState();
      ctx_.SetStatus(TraceStoppedText(reason));
    });
  });
}

TraceUi::~TraceUi() { ctx_.link->SetTraceFailureCallback({}); }

void TraceUi::ShowState() { action_->setChecked(ctx_.link->traceActive()); }

// triggered has already toggled the check mark, so checked is the state the user asked for.
void TraceUi::OnFrameTrace(bool checked) {
  DeviceLink& link = *ctx_.link;
  if (!checked) {
    // The path is read before StopTrace; when it is empty no status text is set.
    const QString path = link.tracePath();
    link.StopTrace();
    ShowState();
    if (!path.isEmpty()) ctx_.SetStatus(tr("Frame trace stopped: %1").arg(QDir::toNativeSeparators(path)));
    return;
  }
  const QString folder = baseDir_ ? baseDir_() : QString();
  // With no baseDir function or an empty folder the current directory is used, e.g. folder "/data"
  // gives "/data/frame-trace.txt".
  const QString suggestion = QDir(folder.isEmpty() ? QDir::currentPath() : folder).filePath(QStringLiteral("frame-trace.txt"));
  const QString path = ctx_.dialogs->GetSaveFileName(ctx_.window, tr("Frame trace"), suggestion,
                                                     tr("Text files (*.txt);;All files (*)"));
  // The click had checked the entry; ShowState puts it back to the link's state.
  if (path.isEmpty()) {   // cancelled
    ShowState();
    return;
  }
  QString error;
  const bool started = link.StartTrace(path, &error);
  // Run whatever the outcome, so a failed start leaves the entry unchecked.
  ShowState();
  if (!started) {
    ctx_.Message(error);
    return;
  }
  ctx_.SetStatus(tr("Frame trace started: %1").arg(QDir::toNativeSeparators(path)));
}

}  // namespace dalvo
