// Hot-plug notifications of the USB transport need no window: the command line
// has none, and an upgrade run from it follows the converter through its
// restarts only by these notifications.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include "device/device_monitor.h"
#include "device/transports.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#include <dbt.h>
#include <initguid.h>
#include <hidclass.h>
#include <cstring>
#include <vector>
#endif

namespace dalvo {
namespace {

// The application object each test makes (the monitor needs its event loop).
int argc = 1;
char name[] = "device_monitor_test";
char* argv[] = {name, nullptr};

TEST(DeviceMonitor, UsbNotificationsStartWithoutAnyWindow) {
  QCoreApplication app(argc, argv);
  auto usb = MakeHidapiTransport();
  ASSERT_FALSE(usb->reportsPresence());   // the platform's notifications are used
  DeviceMonitor monitor(*usb);
  EXPECT_TRUE(monitor.Start());
}

#if defined(Q_OS_WIN)
struct Events {
  QStringList arrived, removed;
};

void Record(DeviceMonitor& monitor, Events& events) {
  QObject::connect(&monitor, &DeviceMonitor::deviceArrived, [&events](const QString& p) { events.arrived << p; });
  QObject::connect(&monitor, &DeviceMonitor::deviceRemoved, [&events](const QString& p) { events.removed << p; });
}

// A device interface message as Windows sends it to the registered window.
std::vector<unsigned char> InterfaceMessage(const std::wstring& path) {
  std::vector<unsigned char> bytes(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + path.size() * sizeof(wchar_t));
  auto* di = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
  di->dbcc_size = static_cast<DWORD>(bytes.size());
  di->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  di->dbcc_classguid = GUID_DEVINTERFACE_HID;
  std::memcpy(di->dbcc_name, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
  return bytes;
}

TEST(DeviceMonitor, WindowsArrivalAndRemovalReachTheSignals) {
  QCoreApplication app(argc, argv);
  auto usb = MakeHidapiTransport();
  DeviceMonitor monitor(*usb);
  Events events;
  Record(monitor, events);
  ASSERT_TRUE(monitor.Start());
  const HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"DalvoDeviceMonitor", nullptr);
  ASSERT_NE(window, nullptr);

  const std::wstring path = L"\\\\?\\HID#VID_0483&PID_5750#7&1a2b3c4d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
  auto message = InterfaceMessage(path);
  SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(message.data()));
  SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(message.data()));
  // Other events and other kinds of device are not reported.
  SendMessageW(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
  DEV_BROADCAST_HDR volume{};
  volume.dbch_size = sizeof volume;
  volume.dbch_devicetype = DBT_DEVTYP_VOLUME;
  SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&volume));

  EXPECT_EQ(events.arrived, QStringList{QString::fromStdWString(path)});
  EXPECT_EQ(events.removed, QStringList{QString::fromStdWString(path)});
}
#endif

}  // namespace
}  // namespace dalvo
