#pragma once
// Texts about the device that the window and the commands both show.
#include <QString>

namespace dalvo {

// The two texts of the busy guard, in the language of the window.
QString NoDeviceText();  // "USB device not found!"
QString BusyText();      // "Running...!!! Operation not allowed!!!"

// The status text shown when a device of the family is present but cannot be
// opened (on Linux: no access to its hidraw node).
QString InaccessibleDeviceHint(const QString& path);

}  // namespace dalvo
