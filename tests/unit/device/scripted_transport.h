#pragma once
// A small in-process transport for the link's own tests: a fixed list of
// interfaces, opens that can be made to fail, and a responder that turns each
// written report into the messages the device sends back (delivered to later
// reads in order, like a real input queue that is never flushed).
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include "device/frame.h"
#include "device/hid_transport.h"

namespace dalvo::test {

using Message = std::vector<uint8_t>;   // what one read delivers (65 bytes for a whole report)

// A whole 65-byte answer with a correct checksum.
inline Message Answer(uint8_t code, std::vector<uint8_t> payload) {
  Report r{};
  BuildFrameInto(r, code, static_cast<uint8_t>(payload.size()), payload.data());
  return Message(r.begin(), r.end());
}

class ScriptedTransport : public HidTransport {
 public:
  using Responder = std::function<std::vector<Message>(const Report& written)>;

  std::vector<HidInterfaceInfo> Enumerate() override {
    std::lock_guard lock(mu_);
    return interfaces_;
  }
  bool Open(const QString& path) override {
    std::lock_guard lock(mu_);
    openPath_.clear();
    if (failOpen_.count(path)) return false;
    openPath_ = path;
    ++opens_;
    return true;
  }
  void Close() override {
    std::lock_guard lock(mu_);
    openPath_.clear();
    cv_.notify_all();
  }
  bool IsOpen() const override {
    std::lock_guard lock(mu_);
    return !openPath_.isEmpty();
  }
  bool Write(const uint8_t* report, int) override {
    Responder responder;
    Report r{};
    {
      std::lock_guard lock(mu_);
      if (openPath_.isEmpty()) return false;
      std::copy(report, report + kReportSize, r.begin());
      written_.push_back(r);
      responder = responder_;
    }
    if (responder) {
      auto answers = responder(r);
      std::lock_guard lock(mu_);
      for (auto& a : answers) pending_.push_back(std::move(a));
    }
    cv_.notify_all();
    return true;
  }
  int Read(uint8_t* report, int timeoutMs) override {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                 [&] { return !pending_.empty() || openPath_.isEmpty(); });
    if (openPath_.isEmpty() || pending_.empty()) return 0;
    Message m = std::move(pending_.front());
    pending_.pop_front();
    std::copy(m.begin(), m.end(), report);
    return static_cast<int>(m.size());
  }
  void Wake() override { cv_.notify_all(); }

  // --- set-up and inspection ---
  void SetInterfaces(std::vector<HidInterfaceInfo> list) {
    std::lock_guard lock(mu_);
    interfaces_ = std::move(list);
  }
  void FailOpen(const QString& path) {
    std::lock_guard lock(mu_);
    failOpen_.insert(path);
  }
  void SetResponder(Responder r) {
    std::lock_guard lock(mu_);
    responder_ = std::move(r);
  }
  void Queue(Message m) {
    std::lock_guard lock(mu_);
    pending_.push_back(std::move(m));
    cv_.notify_all();
  }
  std::vector<Report> written() const {
    std::lock_guard lock(mu_);
    return written_;
  }
  std::vector<uint8_t> writtenCodes() const {
    std::lock_guard lock(mu_);
    std::vector<uint8_t> codes;
    for (const auto& r : written_) codes.push_back(r[1]);
    return codes;
  }
  std::size_t pendingCount() const {
    std::lock_guard lock(mu_);
    return pending_.size();
  }
  QString openPath() const {
    std::lock_guard lock(mu_);
    return openPath_;
  }
  int opens() const {
    std::lock_guard lock(mu_);
    return opens_;
  }

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<HidInterfaceInfo> interfaces_;
  std::set<QString> failOpen_;
  Responder responder_;
  std::deque<Message> pending_;
  std::vector<Report> written_;
  QString openPath_;
  int opens_ = 0;
};

// An interface of the family with the given identity.
inline HidInterfaceInfo FamilyInterface(const QString& path, const QString& product, uint16_t version = 0x0105,
                                        const QString& manufacturer = QStringLiteral("Dalvo Lighting Co., Ltd"),
                                        const QString& serial = QStringLiteral("0042")) {
  HidInterfaceInfo i;
  i.path = path;
  i.vendorId = 0x28E9;
  i.productId = 0x1681;
  i.version = version;
  i.product = product;
  i.serialNumber = serial;
  i.manufacturer = manufacturer;
  return i;
}

}  // namespace dalvo::test
