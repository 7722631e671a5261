// USB HID through hidapi.
#include <hidapi.h>

#include <QtGlobal>
#include <cstring>
#include <memory>
#include <mutex>

#include "device/frame.h"
#include "device/transports.h"

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace dalvo {

namespace {

QString FromWide(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }

class HidapiTransport : public HidTransport {
 public:
  HidapiTransport() { hid_init(); }
  ~HidapiTransport() override {
    Close();
    hid_exit();
  }

  std::vector<HidInterfaceInfo> Enumerate() override {
    std::vector<HidInterfaceInfo> list;
    hid_device_info* all = hid_enumerate(0, 0);
    for (hid_device_info* d = all; d != nullptr; d = d->next) {
      HidInterfaceInfo info;
      info.path = QString::fromLocal8Bit(d->path);
      info.vendorId = d->vendor_id;
      info.productId = d->product_id;
      info.version = d->release_number;
      info.product = FromWide(d->product_string);
      info.serialNumber = FromWide(d->serial_number);
      info.manufacturer = FromWide(d->manufacturer_string);
#if defined(Q_OS_UNIX)
      info.accessible = ::access(d->path, R_OK | W_OK) == 0;
#endif
      list.push_back(std::move(info));
    }
    hid_free_enumeration(all);
    return list;
  }

  bool Open(const QString& path) override {
    const QByteArray p = path.toLocal8Bit();
    Close();
    hid_device* opened = hid_open_path(p.constData());
    if (opened == nullptr) return false;
    std::lock_guard lock(mu_);
    device_ = std::shared_ptr<hid_device>(opened, hid_close);
    return true;
  }

  // hidapi has no write with a time-out, and a device that stops taking
  // reports stalls hid_write until the system gives up. Closing must not wait
  // for that (it runs on the window thread): each read or write holds its own
  // reference to the handle, and the handle is closed when the last one ends.
  void Close() override {
    std::shared_ptr<hid_device> closing;
    std::lock_guard lock(mu_);
    closing.swap(device_);
  }

  bool IsOpen() const override {
    std::lock_guard lock(mu_);
    return device_ != nullptr;
  }

  bool Write(const uint8_t* report, int /*timeoutMs*/) override {
    const std::shared_ptr<hid_device> device = Handle();
    if (device == nullptr) return false;
    // Report id 0 first; hidapi hands it to the system, which strips it for a
    // device without numbered reports.
    return hid_write(device.get(), report, kReportSize) == kReportSize;
  }

  int Read(uint8_t* report, int timeoutMs) override {
    const std::shared_ptr<hid_device> device = Handle();
    if (device == nullptr) return 0;
    // hidapi delivers the report without its id byte (0); put it back so that
    // a whole report is 65 bytes as the link expects.
    uint8_t buffer[kFrameSize];
    const int n = hid_read_timeout(device.get(), buffer, kFrameSize, timeoutMs);
    if (n <= 0) return 0;
    report[0] = 0;
    std::memcpy(report + 1, buffer, static_cast<std::size_t>(n));
    return n + 1;
  }

 private:
  std::shared_ptr<hid_device> Handle() const {
    std::lock_guard lock(mu_);
    return device_;
  }

  mutable std::mutex mu_;
  std::shared_ptr<hid_device> device_;
};

}  // namespace

std::unique_ptr<HidTransport> MakeHidapiTransport() { return std::make_unique<HidapiTransport>(); }

}  // namespace dalvo
