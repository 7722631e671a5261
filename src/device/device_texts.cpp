/*
 * Builds the translated device status texts, all in the "Device" context, so the window and the
 * commands show the same wording in the chosen language.
 */
#include "device/device_texts.h"

#include <QCoreApplication>

namespace dalvo {

QString NoDeviceText() { return QCoreApplication::translate("Device", "USB device not found!"); }
QString BusyText() { return QCoreApplication::translate("Device", "Running...!!! Operation not allowed!!!"); }

QString InaccessibleDeviceHint(const QString& path) {
#if defined(Q_OS_LINUX)
  // On Linux the hint tells how to install the udev rule and re-plug the device; elsewhere it only
  // names the path.
  return QCoreApplication::translate("Device", "USB device found, but it cannot be opened: no access to %1.\r\n"
             "Install the udev rule 70-dalvo-config.rules (sudo cmake --install, or copy it to "
             "/etc/udev/rules.d/), run: sudo udevadm control --reload && sudo udevadm trigger, "
             "then plug the device in again.")
      .arg(path);
#else
  return QCoreApplication::translate("Device",
                                     "USB device found, but it cannot be opened (%1). Is another program using it?")
      .arg(path);
#endif
}

}  // namespace dalvo
