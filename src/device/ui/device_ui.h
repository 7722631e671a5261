#pragma once
// The device's place in the main window: hot-plug notifications, the search for
// the device with its model gating of the window's controls, and the device
// information field 1007.
#include <QObject>
#include <QString>
#include <memory>

namespace dalvo {

struct WindowContext;
class DeviceMonitor;

// Enables, disables and checks the nine gated controls of window for a model
// (1..10); any other index changes nothing. Setting a check state here raises
// no click notification.
void ApplyModelFeatures(uint8_t modelIndex, QWidget* window);

// Field 1007 (window thread).
void ShowDeviceInfo(QWidget* window, const QString& text);

// The status text shown when a device of the family is present but cannot be
// opened (on Linux: no access to its hidraw node).
QString InaccessibleDeviceHint(const QString& path);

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

 public slots:
  void OnDeviceChange(bool arrived, const QString& path);

 private:
  WindowContext& ctx_;
  std::unique_ptr<DeviceMonitor> monitor_;
};

}  // namespace dalvo
