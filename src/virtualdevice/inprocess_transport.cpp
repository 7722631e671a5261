/*
 * Connects HidTransport calls directly to VirtualDevice objects in the same process.
 * InProcessTransport wraps one device. Its Enumerate lists the device only while it is plugged,
 * and its Open records the device's plug generation. Write refuses once that generation has moved
 * on, and Read passes it to the device, so a handle from an earlier stay on the bus does not carry
 * over. A presence listener forwards plug events to the transport's callback, drawing a new path
 * at each arrival when a path source is given. InProcessBus keeps one such transport per device,
 * joins their listings and routes reads and writes to the one last opened.
 */
#include "virtualdevice/inprocess_transport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace dalvo::vdev {

namespace {

class InProcessTransport : public HidTransport {
 public:
  // nextPath (may be null): the path the device gets at each arrival.
  explicit InProcessTransport(std::shared_ptr<VirtualDevice> device, QString path = QString::fromLatin1(kInProcessPath),
                              std::function<QString()> nextPath = {})
      : device_(std::move(device)), path_(std::move(path)), nextPath_(std::move(nextPath)) {
    // A new path is drawn only on arrival, so a removal reports the path the device had while
    // present. The callback is copied under mu_ but called outside it, so a callback that calls
    // Open or Enumerate on this transport cannot deadlock on the non-recursive mutex.
    listenerId_ = device_->AddPresenceListener([this](bool plugged) {
      PresenceCallback cb;
      QString path;
      {
        std::lock_guard lock(mu_);
        if (plugged && nextPath_) path_ = nextPath_();
        cb = callback_;
        path = path_;
      }
      if (cb) cb(path, plugged);
    });
  }

  // The device stops holding a listener that captures this object.
  ~InProcessTransport() override { device_->RemovePresenceListener(listenerId_); }

  // Gives at most one entry, built from the identity at call time, so a changed model or serial
  // shows at the next listing.
  std::vector<HidInterfaceInfo> Enumerate() override {
    if (!device_->plugged()) return {};
    const Identity id = device_->identity();
    HidInterfaceInfo info;
    info.path = path();
    info.vendorId = id.vendorId;
    info.productId = id.productId;
    info.version = id.version;
    info.product = id.product;
    info.serialNumber = id.serial;
    info.manufacturer = id.manufacturer;
    return {info};
  }

  // Any earlier handle is closed even when this open fails. A path from before the last arrival no
  // longer matches path_ when paths change.
  bool Open(const QString& path) override {
    Close();
    std::lock_guard lock(mu_);
    if (path != path_ || !device_->plugged()) return false;
    // This generation ties the handle to the current stay on the bus.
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
    // A handle from an earlier plug generation, or an unplugged device, fails without reaching the
    // device.
    if (device_->plugGeneration() != gen || !device_->plugged()) return false;
    device_->HandleReport(report);
    return true;
  }

  int Read(uint8_t* report, int timeoutMs) override {
    uint64_t gen = 0;
    if (!Handle(gen)) return 0;
    // A negative timeout counts as zero.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    auto answer = device_->TakeAnswer(deadline, gen);
    if (!answer) return 0;
    // An answer longer than kReportSize is cut; a shorter one returns its own length, e.g. 10 for
    // a 10-byte short report. 0 means that no answer came.
    const std::size_t n = std::min<std::size_t>(answer->size(), kReportSize);
    if (n > 0) std::memcpy(report, answer->data(), n);
    return static_cast<int>(n);
  }

  void Wake() override { device_->WakeReaders(); }

  void SetPresenceCallback(PresenceCallback callback) override {
    std::lock_guard lock(mu_);
    callback_ = std::move(callback);
  }
  bool reportsPresence() const override { return true; }

 private:
  QString path() const {
    std::lock_guard lock(mu_);
    return path_;
  }
  // The open flag and the generation are read under one lock, so they always belong to the same
  // Open.
  bool Handle(uint64_t& gen) const {
    std::lock_guard lock(mu_);
    gen = generation_;
    return open_;
  }

  std::shared_ptr<VirtualDevice> device_;
  QString path_;   // under mu_
  const std::function<QString()> nextPath_;
  int listenerId_ = 0;
  mutable std::mutex mu_;
  bool open_ = false;
  uint64_t generation_ = 0;
  PresenceCallback callback_;
};

// The devices of a bus, each behind its own in-process channel; one of them is
// open at a time.
class InProcessBus : public HidTransport {
 public:
  // nextNumber_ starts at the device count, so arrival paths never reuse the initial ones: with
  // two devices at inproc:0 and inproc:1, the first arrival gets inproc:2. With Fixed, next stays
  // empty and each device keeps its index path.
  InProcessBus(const std::vector<std::shared_ptr<VirtualDevice>>& devices, BusPaths paths)
      : nextNumber_(static_cast<int>(devices.size())) {
    std::function<QString()> next;
    // All parts share one counter; it is atomic so that each arrival draws a distinct number.
    if (paths == BusPaths::NewAtEachArrival) next = [this] { return InProcessBusPath(nextNumber_++); };
    for (std::size_t i = 0; i < devices.size(); ++i)
      parts_.push_back(std::make_unique<InProcessTransport>(devices[i], InProcessBusPath(static_cast<int>(i)), next));
  }

  std::vector<HidInterfaceInfo> Enumerate() override {
    std::vector<HidInterfaceInfo> out;
    for (const auto& part : parts_) {
      for (const HidInterfaceInfo& info : part->Enumerate()) out.push_back(info);
    }
    return out;
  }

  // The parts are tried in order and the first whose Open accepts the path becomes the open one;
  // if none does, nothing is open.
  bool Open(const QString& path) override {
    Close();
    for (const auto& part : parts_) {
      if (part->Open(path)) {
        std::lock_guard lock(mu_);
        open_ = part.get();
        return true;
      }
    }
    return false;
  }

  void Close() override {
    std::lock_guard lock(mu_);
    if (open_) open_->Close();
    open_ = nullptr;
  }

  bool IsOpen() const override {
    std::lock_guard lock(mu_);
    // The bus counts as open only while the chosen part is still open.
    return open_ && open_->IsOpen();
  }

  bool Write(const uint8_t* report, int timeoutMs) override {
    HidTransport* part = Opened();
    return part && part->Write(report, timeoutMs);
  }

  int Read(uint8_t* report, int timeoutMs) override {
    HidTransport* part = Opened();
    return part ? part->Read(report, timeoutMs) : 0;
  }

  // Readers on every device are woken, not only the open one's.
  void Wake() override {
    for (const auto& part : parts_) part->Wake();
  }

  void SetPresenceCallback(PresenceCallback callback) override {
    // Each part reports its own path, which tells the callback which device changed.
    for (const auto& part : parts_) part->SetPresenceCallback(callback);
  }
  bool reportsPresence() const override { return true; }

 private:
  HidTransport* Opened() const {
    std::lock_guard lock(mu_);
    return open_;
  }

  std::atomic<int> nextNumber_;   // the number the next arrival gets (NewAtEachArrival)
  std::vector<std::unique_ptr<InProcessTransport>> parts_;
  mutable std::mutex mu_;
  HidTransport* open_ = nullptr;
};

}  // namespace

QString InProcessBusPath(int index) { return QStringLiteral("inproc:%1").arg(index); }

std::unique_ptr<HidTransport> MakeInProcessBus(const std::vector<std::shared_ptr<VirtualDevice>>& devices,
                                               BusPaths paths) {
  return std::make_unique<InProcessBus>(devices, paths);
}

// The single transport has no path source, so it keeps kInProcessPath across replugs.
std::unique_ptr<HidTransport> MakeInProcessTransport(std::shared_ptr<VirtualDevice> device) {
  return std::make_unique<InProcessTransport>(std::move(device));
}

}  // namespace dalvo::vdev
