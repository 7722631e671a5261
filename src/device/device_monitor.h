#pragma once
// Hot-plug: tells the window thread when a HID interface arrives or goes away,
// with its path. Sources: the transport itself when it knows its device's
// presence (the virtual link), else the platform: udev on Linux,
// WM_DEVICECHANGE on Windows (to a message-only window of its own), a periodic
// re-enumeration elsewhere.
#include <QObject>
#include <QString>
#include <memory>

#include "device/hid_transport.h"

namespace dalvo {

class DeviceMonitor : public QObject {
  Q_OBJECT
 public:
  explicit DeviceMonitor(HidTransport& transport, QObject* parent = nullptr);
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
  std::unique_ptr<Platform> platform_;
};

}  // namespace dalvo
