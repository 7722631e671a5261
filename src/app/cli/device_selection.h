#pragma once
// Which converter a command works on. The window opens the first converter it
// finds; a command either gets a path (--device, as `list` prints it) or works
// on the only converter present, and says so when there are several.
#include <QString>
#include <vector>

#include "device/device_link.h"
#include "device/hid_transport.h"

namespace dalvo::cli {

// The interfaces of the family among those enumerated, in their order.
std::vector<HidInterfaceInfo> FamilyInterfaces(const std::vector<HidInterfaceInfo>& interfaces);

struct Selection {
  enum class Kind { One, None, NotThere, Several };
  Kind kind = Kind::None;
  HidInterfaceInfo chosen;                  // Kind::One
  std::vector<HidInterfaceInfo> candidates; // the family's interfaces present
};

// picked: a path (compared ignoring case), "serial:NNNN" (the serial number,
// compared exactly; two units with that number count as several), or empty
// for "the only one".
Selection SelectDevice(const std::vector<HidInterfaceInfo>& interfaces, const QString& picked);

// The serial number a --device option picks ("serial:0042" gives "0042"), or a
// null text when it picks a path or nothing.
QString PickedSerial(const QString& picked);

// "0042 at /dev/hidraw3 (Lum-Ser V1.5)": how a unit is named in the list of
// several and in messages.
QString UnitText(const HidInterfaceInfo& info);

// Selects on the link's transport and, when one is chosen, opens it through
// the link's search restricted to its path (the link keeps that path, so a
// search after the device left and came back finds the same one).
struct OpenOutcome {
  Selection selection;
  FindResult found;   // the search's result (Kind::One)
};
OpenOutcome OpenSelectedDevice(DeviceLink& link, const QString& picked);

}  // namespace dalvo::cli
