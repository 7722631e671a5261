#pragma once
// The way to the device: enumerate HID interfaces, open one, exchange 65-byte
// reports. Implementations: hidapi (USB), the virtual link (TCP), and in-process
// ones for tests.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dalvo {

struct HidInterfaceInfo {
  QString path;           // device path; "tcp:HOST:PORT" for the virtual link
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t version = 0;   // HID version word: high byte major, low byte minor
  QString product;
  QString serialNumber;
  QString manufacturer;
  bool accessible = true; // false when the interface is present but cannot be opened
};

class HidTransport {
 public:
  virtual ~HidTransport() = default;

  // Interfaces present now, in a fixed order.
  virtual std::vector<HidInterfaceInfo> Enumerate() = 0;
  // Opens path for reading and writing. Closes a previous opening first.
  virtual bool Open(const QString& path) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Writes one 65-byte report (byte 0 = report id 0). Returns true when the
  // write finished within timeoutMs.
  virtual bool Write(const uint8_t* report, int timeoutMs) = 0;
  // Waits at most timeoutMs for one report and copies it into report (room for
  // 65 bytes). Returns the number of bytes transferred (65 for a whole report,
  // fewer for a short one), 0 on time-out or when the channel is closed.
  virtual int Read(uint8_t* report, int timeoutMs) = 0;
  // Ends every Read/Write that is waiting now (used when the device goes away).
  virtual void Wake() {}

  // Transports that know when their device comes and goes (the virtual link, the
  // in-process device of the tests) report it through this callback, from any
  // thread; the device monitor forwards it to the window thread. hidapi leaves
  // this to the platform's hot-plug monitor.
  // After SetPresenceCallback({}) returns, the old callback is not running and
  // is not called again.
  using PresenceCallback = std::function<void(const QString& path, bool arrived)>;
  virtual void SetPresenceCallback(PresenceCallback callback) { (void)callback; }
  // True for transports that report presence themselves; the platform's
  // hot-plug notifications are then not needed.
  virtual bool reportsPresence() const { return false; }

  // Transports that reach their device over a network (the virtual link) tell
  // why it cannot be reached until it has been reached once, from any thread:
  // after a failed attempt (again only when the reason changes), and with an
  // empty problem when it is reached after one. A problem found before the
  // callback was set is told to it at once. The same guarantee as
  // SetPresenceCallback holds.
  using ReachCallback = std::function<void(const QString& path, const QString& problem)>;
  virtual void SetReachCallback(ReachCallback callback) { (void)callback; }
  // True while the transport's first look for its device has not ended (the
  // virtual link's first connection attempt runs on its own thread). When it
  // ends, the device's arrival or the reach problem is reported to the
  // callbacks set at that moment.
  virtual bool firstSearchPending() const { return false; }
};

}  // namespace dalvo
