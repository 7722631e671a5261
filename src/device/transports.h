#pragma once
// The transports of the program: hidapi for USB devices, and the virtual link
// (TCP) to an emulated device.
#include <QString>
#include <memory>

#include "device/hid_transport.h"

namespace dalvo {

// USB HID through hidapi (hidraw on Linux). Accepts every interface; the link
// picks the device of the family.
std::unique_ptr<HidTransport> MakeHidapiTransport();

// The virtual link: connects to an emulated device at host:port, reads its
// identity line and exchanges length-prefixed reports. The device is present
// while the connection stands; while it is away the link tries to connect again
// every 250 ms. Connecting, the first time too, happens on the link's own
// thread: making the link does not wait for the device. Safe to use from the
// window thread and the worker.
std::unique_ptr<HidTransport> MakeTcpTransport(const QString& host, quint16 port);

// The transport a --device option names: "" for USB (hidapi), "tcp:HOST:PORT"
// for the virtual link, an IPv6 host in brackets ("tcp:[::1]:PORT") or bare
// ("tcp:::1:PORT"); the port is 1 to 65535 in plain digits. Anything else
// gives nullptr and an error text.
std::unique_ptr<HidTransport> MakeTransportFromOption(const QString& deviceOption, QString* error);

// Path of the virtual link's one interface: "tcp:HOST:PORT", an IPv6 host in
// brackets.
QString TcpDevicePath(const QString& host, quint16 port);

}  // namespace dalvo
