// USB HID through hidapi.
#include <hidapi.h>

#include <QtGlobal>
#include <cstring>
#include <mutex>
#include <shared_mutex>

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
    std::unique_lock lock(mu_);
    CloseLocked();
    const QByteArray p = path.toLocal8Bit();
    device_ = hid_open_path(p.constData());
    return device_ != nullptr;
  }

  void Close() override {
    // Waits for a read or write in flight (at most its timeout) before the
    // handle goes away.
    std::unique_lock lock(mu_);
    CloseLocked();
  }

  bool IsOpen() const override {
    std::shared_lock lock(mu_);
    return device_ != nullptr;
  }

  bool Write(const uint8_t* report, int /*timeoutMs*/) override {
    std::shared_lock lock(mu_);
    if (device_ == nullptr) return false;
    // Report id 0 first; hidapi hands it to the system, which strips it for a
    // device without numbered reports.
    return hid_write(device_, report, kReportSize) == kReportSize;
  }

  int Read(uint8_t* report, int timeoutMs) override {
    std::shared_lock lock(mu_);
    if (device_ == nullptr) return 0;
    // hidapi delivers the report without its id byte (0); put it back so that
    // a whole report is 65 bytes as the link expects.
    uint8_t buffer[kFrameSize];
    const int n = hid_read_timeout(device_, buffer, kFrameSize, timeoutMs);
    if (n <= 0) return 0;
    report[0] = 0;
    std::memcpy(report + 1, buffer, static_cast<std::size_t>(n));
    return n + 1;
  }

 private:
  void CloseLocked() {
    if (device_ != nullptr) hid_close(device_);
    device_ = nullptr;
  }

  mutable std::shared_mutex mu_;
  hid_device* device_ = nullptr;
};

}  // namespace

std::unique_ptr<HidTransport> MakeHidapiTransport() { return std::make_unique<HidapiTransport>(); }

}  // namespace dalvo
