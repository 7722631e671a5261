/*
 * Provides helpers that the window's handlers share: the status text, saved marks, warning boxes,
 * and the guards that refuse a handler when no device is open or a job is running.
 */
#include "device/ui/window_context.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/ui/controls.h"
#include "device/ui/user_dialogs.h"

namespace dalvo {

void WindowContext::SetStatus(const QString& text) const {
  // The device texts end lines with "\r\n"; the field shows them as line breaks.
  if (auto* e = Ctl<QPlainTextEdit>(window, 1000)) e->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void WindowContext::PostStatus(const QString& text) const {
  // Without postToWindow the text is dropped. self is captured as a pointer, so the context must
  // outlive the posted call.
  if (postToWindow) {
    const WindowContext* self = this;
    postToWindow([self, text] { self->SetStatus(text); });
  }
}

void WindowContext::MarkSaved(UnsavedChanges::Area area) const {
  if (unsaved) unsaved->MarkSaved(area);
}

void WindowContext::Message(const QString& text) const {
  dialogs->ShowMessage(window, text, StandardCaption(), UserDialogs::Icon::Warning);
}

bool WindowContext::BusyGuard() const {
  // The device check comes first, so without a device only the no-device message appears, never
  // the busy one.
  if (!link->deviceOpen()) {
    Message(NoDeviceText());
    return false;
  }
  return IdleGuard();
}

bool WindowContext::TargetGuard() const { return InFileMode() ? IdleGuard() : BusyGuard(); }

bool WindowContext::IdleGuard() const {
  if (worker->runState() != 0) {
    Message(BusyText());
    return false;
  }
  return true;
}

}  // namespace dalvo
