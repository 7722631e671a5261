#pragma once
// A HidTransport that reaches a VirtualDevice in the same process, with the
// behaviour of a real HID channel: the device is listed only while it is on the
// bus, a handle opened before an unplug stays dead, reads wait for the next
// answer up to their timeout (an answer that comes late reaches a later read),
// and unplug and replug are reported through the presence callback.
#include <memory>
#include <vector>

#include "device/hid_transport.h"
#include "virtualdevice/virtual_device.h"

namespace dalvo::vdev {

// Path of the in-process device in Enumerate and Open.
inline constexpr const char* kInProcessPath = "inproc:0";

std::unique_ptr<HidTransport> MakeInProcessTransport(std::shared_ptr<VirtualDevice> device);

// Several devices on one bus, as several converters behind USB: device i is
// listed as InProcessBusPath(i) while it is plugged in, and opening a path
// reaches that device only. A device unplugged from the start arrives at its
// Replug. With BusPaths::NewAtEachArrival a device gets the next unused path
// each time it arrives (a restart too), as USB gives hidraw nodes.
enum class BusPaths { Fixed, NewAtEachArrival };
QString InProcessBusPath(int index);   // "inproc:0", "inproc:1", ...
std::unique_ptr<HidTransport> MakeInProcessBus(const std::vector<std::shared_ptr<VirtualDevice>>& devices,
                                               BusPaths paths = BusPaths::Fixed);

}  // namespace dalvo::vdev
