/*
 * Picks one converter from the enumerated HID interfaces. Only interfaces with an accepted vendor
 * and product id count. A "serial:" option matches by serial number, any other non-empty option
 * matches by path, and an empty option needs exactly one interface. OpenSelectedDevice opens the
 * device only when the choice is One.
 */
#include "app/cli/device_selection.h"

namespace dalvo::cli {

std::vector<HidInterfaceInfo> FamilyInterfaces(const std::vector<HidInterfaceInfo>& interfaces) {
  std::vector<HidInterfaceInfo> out;
  for (const HidInterfaceInfo& info : interfaces) {
    if (IsAcceptedIdentity(info.vendorId, info.productId)) out.push_back(info);
  }
  return out;
}

// Null means no "serial:" option. "serial:" alone gives an empty but not null text, which Prepare
// rejects as a usage error.
QString PickedSerial(const QString& picked) {
  if (!picked.startsWith(QLatin1String("serial:"), Qt::CaseInsensitive)) return QString();
  QString serial = picked.mid(7);
  if (serial.isNull()) serial = QLatin1String("");
  return serial;
}

QString UnitText(const HidInterfaceInfo& info) {
  // The high byte is the major version and the low byte the minor: 0x0102 gives V1.2.
  return QStringLiteral("%1 at %2 (%3 V%4.%5)")
      .arg(VisibleDeviceText(info.serialNumber), info.path, VisibleDeviceText(info.product))
      .arg(info.version >> 8)
      .arg(info.version & 0xFFu);
}

Selection SelectDevice(const std::vector<HidInterfaceInfo>& interfaces, const QString& picked) {
  Selection s;
  s.candidates = FamilyInterfaces(interfaces);
  if (const QString serial = PickedSerial(picked); !serial.isNull()) {
    std::vector<HidInterfaceInfo> same;
    for (const HidInterfaceInfo& info : s.candidates) {
      if (info.serialNumber == serial) same.push_back(info);
    }
    if (same.empty()) {
      s.kind = Selection::Kind::NotThere;
    } else if (same.size() > 1) {
      // Candidates shrink to the units sharing the serial, so the failure lists only those.
      s.kind = Selection::Kind::Several;
      s.candidates = same;
    } else {
      s.kind = Selection::Kind::One;
      s.chosen = same.front();
    }
    return s;
  }
  if (!picked.isEmpty()) {
    for (const HidInterfaceInfo& info : s.candidates) {
      if (info.path.compare(picked, Qt::CaseInsensitive) == 0) {
        s.kind = Selection::Kind::One;
        s.chosen = info;
        return s;
      }
    }
    // A path that is present but outside the family also counts as not there.
    s.kind = Selection::Kind::NotThere;
    return s;
  }
  if (s.candidates.empty()) {
    s.kind = Selection::Kind::None;
  } else if (s.candidates.size() > 1) {
    s.kind = Selection::Kind::Several;
  } else {
    s.kind = Selection::Kind::One;
    s.chosen = s.candidates.front();
  }
  return s;
}

OpenOutcome OpenSelectedDevice(DeviceLink& link, const QString& picked) {
  OpenOutcome o;
  o.selection = SelectDevice(link.transport().Enumerate(), picked);
  if (o.selection.kind != Selection::Kind::One) return o;
  // The path filter is set first, so FindDevice opens only the chosen interface.
  link.setPathFilter(o.selection.chosen.path);
  o.found = link.FindDevice();
  return o;
}

}  // namespace dalvo::cli
