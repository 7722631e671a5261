/*
 * Finds, opens and talks to the converter over a HID transport. FindDevice picks the first
 * interface with an accepted identity and derives from it the firmware number, command-area limit
 * and model. It lets the caller gate the window by model, and opens the interface only when its
 * manufacturer matches the vendor text. Identity strings sit behind stateMutex_ and open listeners
 * behind listenerMutex_. Every exchange holds exchangeMutex_ through an Exchange object, which
 * owns the shared in and out reports for its lifetime. Request drops stale reports, sends one
 * frame and reads its answer; an optional frame trace records each report and removes itself when
 * a line fails.
 */
#include "device/device_link.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <utility>

#include "common/pacing.h"
#include "common/visible_text.h"
#include "device/frame_trace.h"

namespace dalvo {

namespace {

// ModelIndexFromProduct and ModelName number these from 1; 0 means no known model.
constexpr std::array<const char*, 10> kModelNames = {
    "Lum-Ser",       "Key-Ser",          "Key-SerTon", "Lum-SerReg", "LumKey-SerReg",
    "Lum-SerTonReg", "LumKey-SerTonReg", "LumKey-Ser", "Lum-SerTon", "LumKey-SerTon",
};

// This is the default vendor text that FindDevice compares with an interface's manufacturer;
// setVendorText replaces it.
QString DefaultVendorText() { return QStringLiteral("Dalvo Lighting Co., Ltd"); }

}  // namespace

QString VisibleDeviceText(const QString& text) { return VisibleText(text); }

// The result is major times ten plus minor, kept to a byte: 0x0105 gives 1*10+5 = 15, and 0x1A00
// gives 260, stored as 4.
uint8_t FirmwareVersionNumber(uint16_t versionRaw) {
  const unsigned major = versionRaw >> 8u;
  const unsigned minor = versionRaw & 0xFFu;
  return static_cast<uint8_t>((major * 10u + minor) & 0xFFu);
}

// For example, 0x0104 is 14 and gives 32, while 0x0105 is 15 and gives 52.
uint8_t CmdAreaLimitFor(uint16_t versionRaw) { return FirmwareVersionNumber(versionRaw) < 15 ? 32 : 52; }

uint8_t ModelIndexFromProduct(const QString& product) {
  for (std::size_t i = 0; i < kModelNames.size(); ++i) {
    // The product string must equal a whole name, ignoring case; the result is its position plus
    // one.
    if (product.compare(QLatin1String(kModelNames[i]), Qt::CaseInsensitive) == 0) {
      return static_cast<uint8_t>(i + 1);
    }
  }
  return 0;
}

const char* ModelName(uint8_t index) {
  if (index < 1 || index > kModelNames.size()) return "";
  return kModelNames[index - 1];
}

std::vector<ModelGate> ModelFeatures(uint8_t modelIndex) {
  // Out-of-range indices, 0 included, give no gates.
  if (modelIndex < 1 || modelIndex > kModelNames.size()) return {};
  // What each model has, from its name: Lum DMX512 input, Key switch inputs,
  // Ton MIDI, Reg Modbus RTU.
  const QString name = QLatin1String(kModelNames[modelIndex - 1]);
  const bool dmx = name.startsWith(QLatin1String("Lum"));
  const bool keys = name.startsWith(QLatin1String("Key")) || name.startsWith(QLatin1String("LumKey"));
  const bool midi = name.contains(QLatin1String("Ton"));
  const bool modbus = name.endsWith(QLatin1String("Reg"));

  const Gate dmxOnly = dmx ? Gate::Enabled : Gate::Disabled;
  Gate switchInput = Gate::Checked;   // models without DMX input work from their switches
  // A model with DMX input and switches has the switch box enabled; with DMX input and no
  // switches, the box is unchecked.
  if (dmx) switchInput = keys ? Gate::Enabled : Gate::Unchecked;
  // There is one gate per control id: the direction list, the function check boxes 1070..1074, the
  // base-address edit, and the DMX address and channel-mode controls.
  return {
      {1020, dmxOnly},
      {1070, modbus ? Gate::Enabled : Gate::Unchecked},
      {1045, modbus ? Gate::Enabled : Gate::Disabled},
      {1071, midi ? Gate::Enabled : Gate::Unchecked},
      {1072, switchInput},
      {1073, dmx ? Gate::Enabled : Gate::Unchecked},
      {1074, dmx ? Gate::Checked : Gate::Unchecked},
      {1102, dmxOnly},
      {1103, dmxOnly},
  };
}

bool IsAcceptedIdentity(uint16_t vendorId, uint16_t productId) {
  // Any of two vendor ids paired with any of two product ids is accepted.
  return (vendorId == 0x28E9 || vendorId == 0x15C0) && (productId == 0x1681 || productId == 0x27D9);
}

// ---------------------------------------------------------------------------

DeviceLink::DeviceLink(std::unique_ptr<HidTransport> transport, Pacing& pacing)
    : transport_(std::move(transport)), pacing_(pacing), vendorText_(DefaultVendorText()) {}

DeviceLink::~DeviceLink() {
  // The trace is stopped first, so its file is finished before the transport closes.
  StopTrace();
  if (transport_) transport_->Close();
}

QString DeviceLink::modelName() const {
  // Each getter returns a copy taken under stateMutex_, which FindDevice holds while it rewrites
  // these strings.
  std::lock_guard lock(stateMutex_);
  return modelName_;
}
QString DeviceLink::serialNumber() const {
  std::lock_guard lock(stateMutex_);
  return serialNumber_;
}
QString DeviceLink::manufacturer() const {
  std::lock_guard lock(stateMutex_);
  return manufacturer_;
}
QString DeviceLink::versionText() const {
  std::lock_guard lock(stateMutex_);
  return versionText_;
}
QString DeviceLink::devicePath() const {
  std::lock_guard lock(stateMutex_);
  return devicePath_;
}
QString DeviceLink::deviceInfo() const {
  std::lock_guard lock(stateMutex_);
  return deviceInfo_;
}
QString DeviceLink::vendorText() const {
  std::lock_guard lock(stateMutex_);
  return vendorText_;
}
void DeviceLink::setVendorText(const QString& text) {
  std::lock_guard lock(stateMutex_);
  vendorText_ = text;
}

void DeviceLink::setPathFilter(const QString& path) {
  std::lock_guard lock(stateMutex_);
  pathFilter_ = path;
}
QString DeviceLink::pathFilter() const {
  std::lock_guard lock(stateMutex_);
  return pathFilter_;
}

FindResult DeviceLink::FindDevice(const std::function<void(uint8_t modelIndex)>& onCandidate) {
  FindResult result;
  // The link is marked closed first, so open listeners hear of it when it was open.
  SetOpen(false);

  const std::vector<HidInterfaceInfo> interfaces = transport_->Enumerate();
  const QString only = pathFilter();
  const HidInterfaceInfo* candidate = nullptr;
  for (const HidInterfaceInfo& info : interfaces) {
    // A non-empty path filter limits the search to that path, compared without case.
    if (!only.isEmpty() && info.path.compare(only, Qt::CaseInsensitive) != 0) continue;
    {
      std::lock_guard lock(stateMutex_);
      // This is also set for rejected interfaces, so after a failed search it holds the last path
      // examined.
      devicePath_ = info.path;   // the interface last looked at
    }
    if (IsAcceptedIdentity(info.vendorId, info.productId)) {
      candidate = &info;
      break;   // the first candidate decides
    }
  }
  if (candidate == nullptr) {
    // With no candidate, the transport is closed and the result is returned as constructed.
    transport_->Close();
    return result;
  }
  result.candidate = true;

  // Identity from the version word: high byte major, low byte minor, both
  // printed as unsigned decimal numbers.
  const unsigned major = candidate->version >> 8;
  const unsigned minor = candidate->version & 0xFFu;
  // These are atomics, so they can be read without taking stateMutex_.
  firmwareVersion_.store(FirmwareVersionNumber(candidate->version));
  cmdAreaLimit_.store(CmdAreaLimitFor(candidate->version));
  firmwareVersionRaw_.store(candidate->version);

  const uint8_t modelIndex = ModelIndexFromProduct(candidate->product);
  result.modelIndex = modelIndex;
  QString vendor;
  {
    std::lock_guard lock(stateMutex_);
    // Version 0x0105 reads as V1.5 with a leading space.
    versionText_ = QStringLiteral(" V%1.%2").arg(major).arg(minor);
    modelName_ = candidate->product;
    serialNumber_ = candidate->serialNumber;
    manufacturer_ = candidate->manufacturer;
    deviceInfo_ = QCoreApplication::translate("Device", "USB device Connected-OK！\r\nModel：") +
                  VisibleDeviceText(modelName_) + versionText_ + QCoreApplication::translate("Device", "\r\nSN: ") +
                  VisibleDeviceText(serialNumber_);
    // The vendor text is copied under the lock and compared outside it.
    vendor = vendorText_;
  }
  // The model gates the window's controls before the manufacturer is compared.
  if (onCandidate) onCandidate(modelIndex);

  // Only a matching manufacturer, ignoring case, leads to an open.
  if (candidate->manufacturer.compare(vendor, Qt::CaseInsensitive) == 0) {
    // Open closes an earlier opening first. A failed open counts as not found.
    if (transport_->Open(candidate->path)) {
      SetOpen(true);
      result.opened = true;
    } else {
      transport_->Close();
      result.inaccessible = true;
      result.inaccessiblePath = candidate->path;
    }
  } else {
    transport_->Close();
    // A mismatch is reported as inaccessible only when the interface could not be accessed.
    if (!candidate->accessible) {
      // Without access the strings may not be readable; tell the user anyway.
      result.inaccessible = true;
      result.inaccessiblePath = candidate->path;
    }
  }
  return result;
}

bool DeviceLink::OnRemoved(const QString& path) {
  // Only the open device's own path, compared without case, closes the link; any other removal
  // returns false.
  if (!deviceOpen_.load()) return false;
  if (path.compare(devicePath(), Qt::CaseInsensitive) != 0) return false;
  SetOpen(false);
  transport_->Close();
  return true;
}

int DeviceLink::AddOpenListener(std::function<void(bool open)> fn) {
  // The listener is held by shared_ptr so SetOpen can call it after RemoveOpenListener has taken
  // it out of the list.
  auto listener = std::make_shared<OpenListener>();
  listener->fn = std::move(fn);
  std::lock_guard lock(listenerMutex_);
  // Ids come from a counter that is incremented first, under listenerMutex_.
  listener->id = ++nextListenerId_;
  openListeners_.push_back(listener);
  return listener->id;
}

void DeviceLink::RemoveOpenListener(int id) {
  std::shared_ptr<OpenListener> removed;
  {
    std::lock_guard lock(listenerMutex_);
    const auto it = std::find_if(openListeners_.begin(), openListeners_.end(),
                                 [id](const auto& l) { return l->id == id; });
    // An unknown id is ignored.
    if (it == openListeners_.end()) return;
    removed = *it;
    openListeners_.erase(it);
  }
  // Waits for a call of it that runs on another thread; from inside its own
  // call the lock is taken again at once.
  std::lock_guard call(removed->callMutex);
  // SetOpen tests removed under the same callMutex, so once this returns the function is not
  // called again.
  removed->removed = true;
}

void DeviceLink::SetOpen(bool open) {
  // exchange gives the former state, so setting the same state again notifies nobody.
  if (deviceOpen_.exchange(open) == open) return;
  std::vector<std::shared_ptr<OpenListener>> listeners;
  {
    std::lock_guard lock(listenerMutex_);
    // Listeners are called from a copy, outside listenerMutex_, so a callback may add or remove
    // listeners.
    listeners = openListeners_;
  }
  for (const auto& l : listeners) {
    std::lock_guard call(l->callMutex);
    if (!l->removed) l->fn(open);
  }
}

void DeviceLink::Close() {
  SetOpen(false);
  transport_->Close();
}

// --- exchanges --------------------------------------------------------------

DeviceLink::Exchange::Exchange(DeviceLink& link) : link_(link), lock_(link.exchangeMutex_) {}
DeviceLink::Exchange::~Exchange() = default;

uint16_t DeviceLink::Exchange::BuildFrame(uint8_t command, uint8_t length, const uint8_t* payload) {
  return BuildFrameInto(link_.outReport_, command, length, payload);
}

bool DeviceLink::Exchange::SendFrame() {
  // Byte 0 is cleared before every write, whatever BuildFrameInto left there.
  link_.outReport_[0] = 0;
  // Timeouts pass through pacing's Scaled.
  const bool written = link_.transport_->Write(link_.outReport_.data(), link_.pacing_.Scaled(kWriteTimeoutMs));
  if (link_.traceOn_.load(std::memory_order_relaxed)) link_.TraceSent(written);
  return written;
}

int DeviceLink::Exchange::ReadFrame() {
  link_.lastTransferred_ = 0;
  const int n = link_.transport_->Read(link_.inReport_.data(), link_.pacing_.Scaled(kReadTimeoutMs));
  // A negative result counts as 0, and a larger one as kReportSize.
  link_.lastTransferred_ = std::clamp(n, 0, kReportSize);
  // A read that timed out is not traced.
  if (link_.lastTransferred_ > 0 && link_.traceOn_.load(std::memory_order_relaxed)) {
    link_.TraceReceived(link_.lastTransferred_);
  }
  return link_.lastTransferred_;
}

bool DeviceLink::Exchange::CheckResponse(uint8_t command) const {
  // An answer must be a full report with a good checksum and the command's response code in byte
  // 1.
  return link_.lastTransferred_ == kReportSize && FrameChecksumOk(link_.inReport_) &&
         link_.inReport_[1] == ResponseCode(command);
}

int DeviceLink::Exchange::DropStaleReports(const std::function<void(const Report&)>& onStale) {
  // Bounded, so that a device that sends without pause cannot hold the request.
  constexpr int kMostDropped = 64;
  int dropped = 0;
  for (; dropped < kMostDropped; ++dropped) {
    Report stale{};
    // A timeout of 0 only takes reports already waiting; the loop stops at the first empty read or
    // after 64 reports.
    const int n = std::clamp(link_.transport_->Read(stale.data(), 0), 0, kReportSize);
    if (n <= 0) break;
    if (link_.traceOn_.load(std::memory_order_relaxed)) link_.TraceReport(stale, n, true);
    // Short reports are traced but not passed on.
    if (onStale && n == kReportSize) onStale(stale);
  }
  return dropped;
}

void DeviceLink::Exchange::ClearInReport() { link_.inReport_.fill(0); }
Report& DeviceLink::Exchange::outReport() { return link_.outReport_; }
const Report& DeviceLink::Exchange::inReport() const { return link_.inReport_; }
int DeviceLink::Exchange::lastTransferred() const { return link_.lastTransferred_; }

// --- frame trace ---------------------------------------------------------------

bool DeviceLink::StartTrace(const QString& path, QString* error) {
  // A trace that does not open leaves the current trace running.
  std::unique_ptr<FrameTrace> trace = FrameTrace::Open(path, error);
  if (!trace) return false;
  StartTrace(std::move(trace));
  return true;
}

void DeviceLink::StartTrace(std::unique_ptr<FrameTrace> trace) {
  std::unique_ptr<FrameTrace> old;
  {
    std::lock_guard lock(traceMutex_);
    // The previous trace is held in old and destroyed when this function returns, after the lock
    // is released.
    old = std::exchange(trace_, std::move(trace));
    // traceOn_ lets exchanges skip the lock; TraceSent and TraceReport still test trace_ under it,
    // since the trace may have stopped.
    traceOn_.store(trace_ != nullptr, std::memory_order_relaxed);
    // A new trace clears the last failure text, while stopping keeps it.
    if (trace_) traceFailure_.clear();
  }
  // The old file is finished outside the lock; no exchange reaches it any more.
}

void DeviceLink::StopTrace() { StartTrace(std::unique_ptr<FrameTrace>()); }

QString DeviceLink::tracePath() const {
  std::lock_guard lock(traceMutex_);
  return trace_ ? trace_->path() : QString();
}

QString DeviceLink::traceFailure() const {
  std::lock_guard lock(traceMutex_);
  return traceFailure_;
}

void DeviceLink::SetTraceFailureCallback(std::function<void(const QString& reason)> callback) {
  std::lock_guard lock(traceMutex_);
  traceFailureCallback_ = std::move(callback);
}

// With traceMutex_ held: a trace whose last line failed is taken off the link.
void DeviceLink::StopFailedTraceLocked(std::unique_ptr<FrameTrace>* ended, QString* reason) {
  // Only a trace that reports a failure is taken off.
  if (!trace_ || trace_->failure().isEmpty()) return;
  *reason = trace_->failure();
  traceFailure_ = *reason;
  *ended = std::move(trace_);
  traceOn_.store(false, std::memory_order_relaxed);
}

void DeviceLink::TellTraceFailure(std::unique_ptr<FrameTrace> ended, const QString& reason) {
  if (!ended) return;
  ended.reset();   // closed outside the lock
  std::function<void(const QString&)> callback;
  {
    std::lock_guard lock(traceMutex_);
    // The callback is copied under the lock and called outside it, so it may start or stop a
    // trace.
    callback = traceFailureCallback_;
  }
  if (callback) callback(reason);
}

// Called with the exchange mutex held, so outReport_ and inReport_ are ours.
// The trace may have been stopped since the flag was read.
void DeviceLink::TraceSent(bool written) {
  std::unique_ptr<FrameTrace> ended;
  QString reason;
  {
    std::lock_guard lock(traceMutex_);
    if (trace_) trace_->Sent(outReport_, written);
    StopFailedTraceLocked(&ended, &reason);
  }
  TellTraceFailure(std::move(ended), reason);
}

void DeviceLink::TraceReceived(int transferred) { TraceReport(inReport_, transferred, false); }

void DeviceLink::TraceReport(const Report& report, int transferred, bool stale) {
  std::unique_ptr<FrameTrace> ended;
  QString reason;
  {
    std::lock_guard lock(traceMutex_);
    if (trace_) trace_->Received(report, transferred, stale);
    StopFailedTraceLocked(&ended, &reason);
  }
  TellTraceFailure(std::move(ended), reason);
}

namespace {

// A complete report read as the answer to command.
Reply AnswerTo(uint8_t command, const Report& report) {
  // transferred, checksumOk and codeOk are kept apart so a caller can tell which check failed.
  Reply reply;
  reply.transferred = kReportSize;
  reply.report = report;
  reply.checksumOk = FrameChecksumOk(reply.report);
  reply.codeOk = reply.report[1] == ResponseCode(command);
  return reply;
}

// Read attempts until the first complete report; fills reply from it.
Reply ReadAttempts(DeviceLink::Exchange& ex, uint8_t command, int attempts,
                   const std::function<bool()>& keepGoing) {
  // Each attempt clears inReport first, so a short read leaves no earlier data. keepGoing is asked
  // after each failed attempt, and false stops early. If no full report arrives, a default Reply
  // is returned.
  for (int i = 0; i < attempts; ++i) {
    ex.ClearInReport();
    if (ex.ReadFrame() == kReportSize) return AnswerTo(command, ex.inReport());
    if (keepGoing && !keepGoing()) break;
  }
  return {};
}

}  // namespace

Reply DeviceLink::Request(uint8_t command, std::span<const uint8_t> payload, int attempts,
                          const std::function<bool()>& keepGoing,
                          const std::function<void(const Reply&)>& onStale) {
  Exchange ex(*this);
  // A report that is waiting now answered an earlier request (one that came
  // after its read attempts): it must not be taken as this request's answer.
  if (onStale) ex.DropStaleReports([&](const Report& stale) { onStale(AnswerTo(command, stale)); });
  else ex.DropStaleReports();
  // A payload longer than kMaxPayload is cut to that length.
  const auto length = static_cast<uint8_t>(std::min<std::size_t>(payload.size(), kMaxPayload));
  ex.BuildFrame(command, length, payload.data());
  ex.SendFrame();   // a missing answer shows a failed write
  return ReadAttempts(ex, command, attempts, keepGoing);
}

// This drops no stale reports and reads nothing, so an answer to this frame is left for a later
// Request to drop or for Await to read.
void DeviceLink::Send(uint8_t command, std::span<const uint8_t> payload) {
  Exchange ex(*this);
  const auto length = static_cast<uint8_t>(std::min<std::size_t>(payload.size(), kMaxPayload));
  ex.BuildFrame(command, length, payload.data());
  ex.SendFrame();
}

// This reads up to attempts reports without sending and without dropping what is waiting, so it
// can take an answer that came late.
Reply DeviceLink::Await(uint8_t expectedCommand, int attempts, const std::function<bool()>& keepGoing) {
  Exchange ex(*this);
  return ReadAttempts(ex, expectedCommand, attempts, keepGoing);
}

}  // namespace dalvo
