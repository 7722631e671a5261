#pragma once
// What the handlers of the main window's subsystems share: the window and its
// controls, the device link and worker, the dialogs, the pacing of waits, the
// shared program data, and the way back to the window thread.
#include <QString>
#include <functional>

#include "device/ui/unsaved_changes.h"
#include "device/device_texts.h"

class QWidget;

namespace dalvo {

class DeviceLink;
class DeviceWorker;
class Pacing;
class StatusLineView;
class UnsavedChanges;
class UserDialogs;
struct AppState;

struct WindowContext {
  QWidget* window = nullptr;      // the main window; controls are found in it by id
  DeviceLink* link = nullptr;
  DeviceWorker* worker = nullptr;
  UserDialogs* dialogs = nullptr;
  Pacing* pacing = nullptr;
  AppState* state = nullptr;
  // The window's bottom line (progress and Cancel of long jobs, notes) and
  // what differs from the device or the files; null where a window has none.
  StatusLineView* statusLine = nullptr;
  UnsavedChanges* unsaved = nullptr;

  // Runs fn on the window thread (queued; safe to call from the worker).
  std::function<void(std::function<void()>)> postToWindow;

  // Status field 1000 (window thread only).
  void SetStatus(const QString& text) const;
  // Posts a status text from any thread.
  void PostStatus(const QString& text) const;
  // The area now holds what the device or a file holds (nothing without tracking).
  void MarkSaved(UnsavedChanges::Area area) const;
  // A message box with the standard caption.
  void Message(const QString& text) const;

  // The busy guard: "USB device not found!" when no device is open, then
  // "Running...!!! Operation not allowed!!!" when the run state is not 0.
  // Returns true when the handler may go on.
  bool BusyGuard() const;

  // File mode: true while the window works on a configuration file in place of
  // the device (given by the configuration's controller; not given: never).
  std::function<bool()> fileMode;
  bool InFileMode() const { return fileMode && fileMode(); }
  // The guard of a handler that works on the configuration target: in file
  // mode only the run state counts (nothing goes to a device), else BusyGuard.
  bool TargetGuard() const;

 private:
  // "Running...!!! Operation not allowed!!!" when the run state is not 0.
  bool IdleGuard() const;
};

}  // namespace dalvo
