#include "virtualdevice/inprocess_transport.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace dalvo::vdev {

namespace {

class InProcessTransport : public HidTransport {
 public:
  explicit InProcessTransport(std::shared_ptr<VirtualDevice> device) : device_(std::move(device)) {
    listenerId_ = device_->AddPresenceListener([this](bool plugged) {
      PresenceCallback cb;
      {
        std::lock_guard lock(mu_);
        cb = callback_;
      }
      if (cb) cb(QString::fromLatin1(kInProcessPath), plugged);
    });
  }

  ~InProcessTransport() override { device_->RemovePresenceListener(listenerId_); }

  std::vector<HidInterfaceInfo> Enumerate() override {
    if (!device_->plugged()) return {};
    const Identity id = device_->identity();
    HidInterfaceInfo info;
    info.path = QString::fromLatin1(kInProcessPath);
    info.vendorId = id.vendorId;
    info.productId = id.productId;
    info.version = id.version;
    info.product = id.product;
    info.serialNumber = id.serial;
    info.manufacturer = id.manufacturer;
    return {info};
  }

  bool Open(const QString& path) override {
    Close();
    if (path != QLatin1String(kInProcessPath) || !device_->plugged()) return false;
    std::lock_guard lock(mu_);
    generation_ = device_->plugGeneration();
    open_ = true;
    return true;
  }

  void Close() override {
    std::lock_guard lock(mu_);
    open_ = false;
  }

  bool IsOpen() const override {
    std::lock_guard lock(mu_);
    return open_;
  }

  bool Write(const uint8_t* report, int /*timeoutMs*/) override {
    uint64_t gen = 0;
    if (!Handle(gen)) return false;
    if (device_->plugGeneration() != gen || !device_->plugged()) return false;
    device_->HandleReport(report);
    return true;
  }

  int Read(uint8_t* report, int timeoutMs) override {
    uint64_t gen = 0;
    if (!Handle(gen)) return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    auto answer = device_->TakeAnswer(deadline, gen);
    if (!answer) return 0;
    const std::size_t n = std::min<std::size_t>(answer->size(), kReportSize);
    if (n > 0) std::memcpy(report, answer->data(), n);
    return static_cast<int>(n);
  }

  void Wake() override { device_->WakeReaders(); }

  void SetPresenceCallback(PresenceCallback callback) override {
    std::lock_guard lock(mu_);
    callback_ = std::move(callback);
  }

 private:
  bool Handle(uint64_t& gen) const {
    std::lock_guard lock(mu_);
    gen = generation_;
    return open_;
  }

  std::shared_ptr<VirtualDevice> device_;
  int listenerId_ = 0;
  mutable std::mutex mu_;
  bool open_ = false;
  uint64_t generation_ = 0;
  PresenceCallback callback_;
};

}  // namespace

std::unique_ptr<HidTransport> MakeInProcessTransport(std::shared_ptr<VirtualDevice> device) {
  return std::make_unique<InProcessTransport>(std::move(device));
}

}  // namespace dalvo::vdev
