#pragma once
// Pieces shared by the timing programs.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "device/hid_transport.h"

namespace dalvo::bench {

using Clock = std::chrono::steady_clock;

// Stamps the time of every write (or of every write of one command code) on
// its way to the device, before the write itself.
class StampingTransport : public HidTransport {
 public:
  // code 0: every write.
  explicit StampingTransport(std::unique_ptr<HidTransport> inner, uint8_t code = 0)
      : inner_(std::move(inner)), code_(code) {}
  std::vector<HidInterfaceInfo> Enumerate() override { return inner_->Enumerate(); }
  bool Open(const QString& p) override { return inner_->Open(p); }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  bool Write(const uint8_t* r, int t) override {
    if (code_ == 0 || r[1] == code_) {
      lastWrite.store(Clock::now().time_since_epoch().count());
      writes.fetch_add(1);
    }
    return inner_->Write(r, t);
  }
  int Read(uint8_t* r, int t) override { return inner_->Read(r, t); }
  void Wake() override { inner_->Wake(); }

  std::atomic<Clock::rep> lastWrite{0};
  std::atomic<int> writes{0};

 private:
  std::unique_ptr<HidTransport> inner_;
  uint8_t code_;
};

inline double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace dalvo::bench
