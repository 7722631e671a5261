/*
 * Turns device arrivals and removals into deviceArrived and deviceRemoved signals on the thread
 * that made the monitor. Start first routes the transport's own presence and reach reports to that
 * thread through queued calls. Only when the transport does not report presence itself does Start
 * build a Platform watcher. On Linux this is a udev monitor of hidraw nodes, on Windows a
 * message-only window registered for HID interface notifications, and elsewhere a once-a-second
 * comparison of enumerated paths. The destructor clears both transport callbacks.
 */
#include "device/device_monitor.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <set>

#if defined(Q_OS_LINUX)
#include <libudev.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#include <dbt.h>
#include <initguid.h>
#include <hidclass.h>
#endif

namespace dalvo {

#if defined(Q_OS_LINUX)

// udev monitor for hidraw nodes; its fd is watched by a QSocketNotifier on the
// window thread. The device path is the node ("/dev/hidraw3"), as hidapi names it.
struct DeviceMonitor::Platform {
  udev* u = nullptr;
  udev_monitor* monitor = nullptr;
  std::unique_ptr<QSocketNotifier> notifier;

  // The notifier goes first, so its handler, which reads from monitor, cannot run once monitor is
  // released.
  ~Platform() {
    notifier.reset();
    if (monitor) udev_monitor_unref(monitor);
    if (u) udev_unref(u);
  }

  // A failure part-way returns false with u or monitor possibly set; the destructor releases
  // whatever was made.
  bool Start(DeviceMonitor* owner) {
    u = udev_new();
    if (!u) return false;
    monitor = udev_monitor_new_from_netlink(u, "udev");
    if (!monitor) return false;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0) return false;
    if (udev_monitor_enable_receiving(monitor) < 0) return false;
    const int fd = udev_monitor_get_fd(monitor);
    if (fd < 0) return false;
    notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, owner, [this, owner] {
      // Each activation takes one event. The node path is copied before the device is
      // unreferenced, because the node string belongs to it. Events without a node are dropped,
      // and actions other than add and remove emit nothing.
      udev_device* dev = udev_monitor_receive_device(monitor);
      if (!dev) return;
      const QString action = QString::fromLatin1(udev_device_get_action(dev));
      const char* node = udev_device_get_devnode(dev);
      const QString path = node ? QString::fromLocal8Bit(node) : QString();
      udev_device_unref(dev);
      if (path.isEmpty()) return;
      if (action == QLatin1String("add")) emit owner->deviceArrived(path);
      if (action == QLatin1String("remove")) emit owner->deviceRemoved(path);
    });
    return true;
  }
};

#elif defined(Q_OS_WIN)

// WM_DEVICECHANGE for the HID interface class, sent to a message-only window
// of our own: the command line has no window, and the main window's handle is
// not needed either. Qt's event loop dispatches the thread's messages, so the
// window procedure runs on the thread that made the monitor.
struct DeviceMonitor::Platform {
  DeviceMonitor* owner = nullptr;
  HWND window = nullptr;
  HDEVNOTIFY handle = nullptr;

  // The class is registered once per process; a later monitor finds it through GetClassInfoExW and
  // reuses it.
  static constexpr const wchar_t* kClassName = L"DalvoDeviceMonitor";

  ~Platform() {
    if (handle) UnregisterDeviceNotification(handle);
    if (window) DestroyWindow(window);
  }

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEVICECHANGE) {
      // The Platform pointer is stored only after the window exists, so messages arriving before
      // that see null and go to DefWindowProcW.
      auto* self = reinterpret_cast<Platform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      if (self && self->OnDeviceChange(wParam, lParam)) return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  bool Start(DeviceMonitor* o) {
    owner = o;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW known{};
    known.cbSize = sizeof known;
    if (!GetClassInfoExW(instance, kClassName, &known)) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = &Platform::WindowProc;
      wc.hInstance = instance;
      wc.lpszClassName = kClassName;
      if (!RegisterClassExW(&wc)) return false;
    }
    window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window) return false;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = GUID_DEVINTERFACE_HID;
    handle = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    return handle != nullptr;
  }

  // Handles only arrival and remove-complete events for device interfaces; the signalled path is
  // the interface name as the notification carries it. Anything else returns false and falls
  // through to the default procedure.
  bool OnDeviceChange(WPARAM event, LPARAM data) {
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return false;
    const auto* hdr = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
    if (!hdr || hdr->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return false;
    const auto* di = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(hdr);
    const QString path = QString::fromWCharArray(di->dbcc_name);
    if (event == DBT_DEVICEARRIVAL) emit owner->deviceArrived(path);
    else emit owner->deviceRemoved(path);
    return true;
  }
};

#else

// Elsewhere: compare the enumerated paths once a second.
struct DeviceMonitor::Platform {
  QTimer timer;
  std::set<QString> known;

  bool Start(DeviceMonitor* owner) {
    // The paths present at start form the baseline, so devices already attached emit nothing.
    for (const auto& i : owner->transport_.Enumerate()) known.insert(i.path);
    QObject::connect(&timer, &QTimer::timeout, owner, [this, owner] {
      std::set<QString> now;
      for (const auto& i : owner->transport_.Enumerate()) now.insert(i.path);
      // Removals are emitted before arrivals: known {A, B} and now {B, C} give deviceRemoved(A),
      // then deviceArrived(C).
      for (const auto& p : known)
        if (!now.count(p)) emit owner->deviceRemoved(p);
      for (const auto& p : now)
        if (!known.count(p)) emit owner->deviceArrived(p);
      known = std::move(now);
    });
    timer.start(1000);
    return true;
  }
};

#endif

DeviceMonitor::DeviceMonitor(HidTransport& transport, QObject* parent) : QObject(parent), transport_(transport) {}

DeviceMonitor::~DeviceMonitor() {
  // After this returns the transport no longer calls us.
  transport_.SetPresenceCallback({});
  transport_.SetReachCallback({});
}

bool DeviceMonitor::Start() {
  // The transport's own presence reports come from its thread: hand them to
  // the window thread.
  transport_.SetPresenceCallback([this](const QString& path, bool arrived) {
    // The call is queued with the monitor as context, so it runs on the monitor's thread and is
    // dropped if the monitor is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, path, arrived] {
          if (arrived) emit deviceArrived(path);
          else emit deviceRemoved(path);
        },
        Qt::QueuedConnection);
  });
  transport_.SetReachCallback([this](const QString& path, const QString& problem) {
    QMetaObject::invokeMethod(
        this, [this, path, problem] { emit deviceUnreachable(path, problem); }, Qt::QueuedConnection);
  });
  // A transport that reports presence is the only source of these signals; no platform watcher is
  // made next to it.
  if (transport_.reportsPresence()) return true;
  platform_ = std::make_unique<Platform>();
  // On failure the partial watcher is discarded, but the transport callbacks set above stay in
  // place.
  if (!platform_->Start(this)) {
    platform_.reset();
    return false;
  }
  return true;
}

}  // namespace dalvo
