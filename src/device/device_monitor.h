#pragma once
// Hot-plug: tells the window thread when a HID interface arrives or goes away,
// with its path. Sources: the transport itself when it knows its device's
// presence (the virtual link), else the platform: udev on Linux,
// WM_DEVICECHANGE on Windows, a periodic re-enumeration elsewhere.
#include <QObject>
#include <QString>
#include <memory>

#include "device/hid_transport.h"

namespace dalvo {

class DeviceMonitor : public QObject {
  Q_OBJECT
 public:
  // nativeWindow: the window that receives the platform's device notifications
  // (used on Windows only; may be 0 elsewhere).
  explicit DeviceMonitor(HidTransport& transport, QObject* parent = nullptr, quintptr nativeWindow = 0);
  ~DeviceMonitor() override;

  // Registers for notifications. False when the platform refuses; the program
  // then goes on without them.
  bool Start();

 signals:
  void deviceArrived(const QString& path);
  void deviceRemoved(const QString& path);
  // A device reached over a network cannot be reached, and why (an empty
  // problem: it is reached again).
  void deviceUnreachable(const QString& path, const QString& problem);

 private:
  struct Platform;
  HidTransport& transport_;
  quintptr nativeWindow_;
  std::unique_ptr<Platform> platform_;
};

}  // namespace dalvo
