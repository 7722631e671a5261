// The faults a test can inject: answers dropped, damaged, late, short, with
// another code or a refusal, a failed image check and a rewound transfer.
#include <algorithm>

#include "virtualdevice/virtual_device.h"

namespace dalvo::vdev {

// Each setter takes mu_ and stores a count or flag for the answers the device produces next.
// Setting one again replaces its earlier value rather than adding to it, and negative counts are
// clamped to zero. ClearFaults restores the one-shot faults but leaves the packet-error offset,
// repeated-packet ack and short list read switches as they were set.
void VirtualDevice::DropNext(int n) { DropAfter(0, n); }

void VirtualDevice::DropAfter(int answered, int n) {
  std::lock_guard lock(mu_);
  passCount_ = std::max(answered, 0);
  dropCount_ = std::max(n, 0);
}

void VirtualDevice::CorruptNext(int n) {
  std::lock_guard lock(mu_);
  corruptCount_ = std::max(n, 0);
}

void VirtualDevice::WrongCodeNext(int n) {
  std::lock_guard lock(mu_);
  wrongCodeCount_ = std::max(n, 0);
}

void VirtualDevice::SetAckRepeatedPacket(bool ack) {
  std::lock_guard lock(mu_);
  ackRepeatedPacket_ = ack;
}

void VirtualDevice::SetShortListRead(bool shortRead) {
  std::lock_guard lock(mu_);
  shortListRead_ = shortRead;
}

void VirtualDevice::LateNext(int ms) {
  std::lock_guard lock(mu_);
  lateMs_ = std::max(ms, 0);
}

void VirtualDevice::ShortNext(int bytes) {
  std::lock_guard lock(mu_);
  // Kept between 0 and kReportSize - 1, so a short answer is always shorter than a whole report;
  // ShortNext(1000) stores kReportSize - 1. The value -1 means no short answer.
  shortBytes_ = std::clamp(bytes, 0, kReportSize - 1);
}

void VirtualDevice::RefuseNext(uint8_t status, int n) {
  std::lock_guard lock(mu_);
  refuse_ = status;
  // A count below 1 still refuses one command: RefuseNext(9, 0) stores a count of 1.
  refuseCount_ = std::max(n, 1);
}

void VirtualDevice::FailVerifyNext() {
  std::lock_guard lock(mu_);
  failVerify_ = true;
}

void VirtualDevice::RewindNext() {
  std::lock_guard lock(mu_);
  rewind_ = true;
}

void VirtualDevice::SetPacketErrorOffset(bool withOffset) {
  std::lock_guard lock(mu_);
  packetErrorOffset_ = withOffset;
}

void VirtualDevice::ClearFaults() {
  std::lock_guard lock(mu_);
  passCount_ = dropCount_ = corruptCount_ = wrongCodeCount_ = lateMs_ = 0;
  shortBytes_ = -1;
  refuse_.reset();
  failVerify_ = false;
  rewind_ = false;
}

}  // namespace dalvo::vdev
