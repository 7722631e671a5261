#pragma once
// The device's place in the main window: hot-plug notifications, the search for
// the device with its model gating of the window's controls, and the device
// information field 1007.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "device/device_texts.h"

class QActionGroup;
class QMenu;

namespace dalvo {

struct WindowContext;
class DeviceMonitor;

// Enables, disables and checks the nine gated controls of window for a model
// (1..10); any other index changes nothing. Setting a check state here raises
// no click notification.
void ApplyModelFeatures(uint8_t modelIndex, QWidget* window);

// Field 1007 (window thread).
void ShowDeviceInfo(QWidget* window, const QString& text);

class DeviceUi : public QObject {
  Q_OBJECT
 public:
  explicit DeviceUi(WindowContext& ctx, QObject* parent = nullptr);
  ~DeviceUi() override;

  // The vendor text the device's manufacturer string must equal: key VendorText
  // of section DEVICE in baseDir/Setting.ini when present, else the built-in one.
  void LoadVendorText(const QString& baseDir);

  // Start-up step 26: device arrival and removal notifications. False when they
  // cannot be had (the program goes on without them).
  bool RegisterNotifications();

  // Start-up step 27 and every arrival: search, gate the controls by model, and
  // show the device information (or "USB device not Found!").
  void FindDevice();

  // When the transport's first look for its device is still running (the
  // virtual link connects on its own thread), keeps steps to run when it has
  // ended, the device found or not, and returns true; returns false when the
  // steps can run now. Needs the notifications.
  bool DeferUntilFirstSearch(std::function<void()> steps);

  // The Device menu's "Converter" choice (objectName converterMenu): "First
  // converter found" (the search's own rule, the default) and every converter
  // of the family present, as "model version, serial number, path"; choosing
  // one makes the search look at that one only. The entries follow hot-plug.
  void AddConverterMenu(QMenu* deviceMenu);
  // The entries again, from the interfaces present now.
  void UpdateConverterMenu();
  // Uses the converter at path (empty: the first found again) and searches.
  void ChooseConverter(const QString& path);

  // While a job works on converters of its own choosing (restore each one
  // plugged in), the window does not search: the open converter is closed,
  // the device information field shows infoText, arrivals and removals only renew the Converter menu, and each removal is
  // passed to onRemoved (window thread). ResumeSearch goes back to the
  // converter chosen before and searches.
  void SuspendSearch(const QString& infoText, std::function<void(const QString& path)> onRemoved);
  void ResumeSearch();
  bool searchSuspended() const { return static_cast<bool>(onRemovedWhileSuspended_); }

  // The status text for a device address that cannot be reached.
  static QString UnreachableText(const QString& path, const QString& problem);

 public slots:
  void OnDeviceChange(bool arrived, const QString& path);
  void OnDeviceUnreachable(const QString& path, const QString& problem);

 private:
  // Field 1007 for the device, unless the window is in file mode.
  void ShowLinkInfo(const QString& text);

  WindowContext& ctx_;
  std::unique_ptr<DeviceMonitor> monitor_;
  std::function<void()> afterFirstSearch_;
  QString unreachableText_;   // the status text last shown for an unreachable device
  QMenu* converterMenu_ = nullptr;
  QActionGroup* converterGroup_ = nullptr;
  std::function<void(const QString&)> onRemovedWhileSuspended_;
  QString filterBeforeSuspend_;
};

}  // namespace dalvo
