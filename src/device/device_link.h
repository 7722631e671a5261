#pragma once
// The link to the one attached converter: the link state (open flag, identity,
// firmware version, command-area limit) and the exchange primitives.
//
// Thread safety: the state getters may be called from any thread. An exchange
// (a send and its read attempts) is made while holding an Exchange object, which
// locks the link's exchange mutex; the shared output and input reports belong to
// the holder for that time.
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "device/frame.h"
#include "device/hid_transport.h"

namespace dalvo {

class FrameTrace;
class Pacing;

// Outcome of one request/response exchange: the first complete (65-byte) report
// of up to N read attempts, or none.
struct Reply {
  int transferred = 0;      // bytes of the deciding attempt (65), or 0 when none came
  bool checksumOk = false;  // the frame's checksum matches (length byte <= 60)
  bool codeOk = false;      // frame byte 0 = command + 0x80
  Report report{};          // the input report as received (byte 0 report id)

  bool complete() const { return transferred == kReportSize; }
  bool valid() const { return complete() && checksumOk && codeOk; }   // CheckResponse
  const uint8_t* frame() const { return report.data() + 1; }
  uint8_t length() const { return report[2]; }
  uint8_t status() const { return report[3]; }                        // payload byte 0
  const uint8_t* payload() const { return report.data() + 3; }
  // Error number of the settings reads: 5 no answer, 4 checksum, 3 code, 0 valid.
  int ReadError() const { return !complete() ? 5 : !checksumOk ? 4 : !codeOk ? 3 : 0; }
};

// What a search found (see FindDevice).
struct FindResult {
  bool candidate = false;        // an interface with an accepted vendor/product id
  uint8_t modelIndex = 0;        // 1..10, 0 when the product string names no model
  bool opened = false;           // the device is open
  bool inaccessible = false;     // a device of the family is present but could not be opened
  QString inaccessiblePath;
};

// A string the device gave, as it is shown: control characters (line breaks
// included) and the Unicode ones that reorder or break lines become visible
// escapes ("\r", "\n", "\t", "\xHH", "\uHHHH"), so that a device string
// cannot lay out the text it is shown in. Other characters are kept (the
// rule of VisibleText, common/visible_text.h, which file texts get too).
QString VisibleDeviceText(const QString& text);

class DeviceLink {
 public:
  DeviceLink(std::unique_ptr<HidTransport> transport, Pacing& pacing);
  ~DeviceLink();

  // --- link state -----------------------------------------------------------
  bool deviceOpen() const { return deviceOpen_.load(); }
  // fn runs each time the device-open flag changes, on the thread that changes
  // it (a search, a removal or Close), with the new value. Returns an id for
  // RemoveOpenListener; after that returns, fn is not running and never runs
  // (unless the removal comes from fn itself, which then finishes). A listener
  // may add and remove listeners.
  int AddOpenListener(std::function<void(bool open)> fn);
  void RemoveOpenListener(int id);
  uint8_t cmdAreaLimit() const { return cmdAreaLimit_.load(); }       // 32 or 52
  uint8_t firmwareVersion() const { return firmwareVersion_.load(); } // major*10+minor mod 256
  uint16_t firmwareVersionRaw() const { return firmwareVersionRaw_.load(); }
  // The device's strings as it gave them (for comparing; to show one, pass it
  // through VisibleDeviceText).
  QString modelName() const;
  QString serialNumber() const;
  QString manufacturer() const;
  QString versionText() const;   // " V1.5"
  QString devicePath() const;
  QString deviceInfo() const;    // "USB device Connected-OK！\r\nModel：..." text, strings made visible
  QString vendorText() const;
  void setVendorText(const QString& text);

  // Searches the interfaces and opens the first candidate whose manufacturer
  // equals the vendor text (ignoring case). onCandidate runs for the first
  // candidate with its model index, before the manufacturer is compared.
  FindResult FindDevice(const std::function<void(uint8_t modelIndex)>& onCandidate = {});
  // With a path set, FindDevice looks only at the interface of that path
  // (compared ignoring case) and finds nothing while it is not there; an empty
  // path looks at them all.
  void setPathFilter(const QString& path);
  QString pathFilter() const;
  // The interface at path was removed. Returns true when it was the open device
  // (which is then closed).
  bool OnRemoved(const QString& path);
  void Close();

  HidTransport& transport() { return *transport_; }
  Pacing& pacing() { return pacing_; }

  // --- exchanges ------------------------------------------------------------
  // Holds the exchange mutex; gives the primitives on the shared reports.
  class Exchange {
   public:
    explicit Exchange(DeviceLink& link);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    uint16_t BuildFrame(uint8_t command, uint8_t length, const uint8_t* payload);
    bool SendFrame();                 // writes the output report, waits <= 200 ms
    int ReadFrame();                  // one read attempt, <= 100 ms; bytes transferred
    bool CheckResponse(uint8_t command) const;
    // Reads and drops the reports already waiting (each goes to the frame
    // trace as stale, and each complete one to onStale if given); returns how
    // many.
    int DropStaleReports(const std::function<void(const Report&)>& onStale = {});
    void ClearInReport();
    Report& outReport();
    const Report& inReport() const;
    int lastTransferred() const;

   private:
    DeviceLink& link_;
    std::unique_lock<std::mutex> lock_;
  };

  // Drop the reports already waiting (answers that came too late for their
  // own request), build, send, then up to `attempts` read attempts; the first
  // complete report decides. keepGoing (if given) is asked after an attempt without a complete
  // report; returning false ends the attempts early. onStale (if given) sees
  // each complete report that is dropped, read as an answer to command,
  // before the request is sent.
  Reply Request(uint8_t command, std::span<const uint8_t> payload, int attempts,
                const std::function<bool()>& keepGoing = {},
                const std::function<void(const Reply&)>& onStale = {});
  // Build and send only (no answer read).
  void Send(uint8_t command, std::span<const uint8_t> payload);
  // --- frame trace (see frame_trace.h) ----------------------------------------
  // Any thread, at any time, also while another thread exchanges frames. Start
  // replaces a running trace; when the file cannot be written it returns false
  // with *error set, and a running trace goes on. After StopTrace returns, the
  // file is complete and closed.
  bool StartTrace(const QString& path, QString* error);
  void StartTrace(std::unique_ptr<FrameTrace> trace);   // an opened one (null: stop)
  void StopTrace();
  bool traceActive() const { return traceOn_.load(std::memory_order_relaxed); }
  QString tracePath() const;   // empty when off
  // A line of the running trace could not be written (a full disk): the trace
  // is stopped, the reason kept (traceFailure) and told to the callback, on the
  // thread that exchanged the frame. Starting a trace clears the reason.
  QString traceFailure() const;
  void SetTraceFailureCallback(std::function<void(const QString& reason)> callback);

  // Up to `attempts` further read attempts without sending (waits for a report
  // the device sends on its own); the first complete report decides.
  Reply Await(uint8_t expectedCommand, int attempts, const std::function<bool()>& keepGoing = {});

 private:
  friend class Exchange;
  std::unique_ptr<HidTransport> transport_;
  Pacing& pacing_;
  std::mutex exchangeMutex_;
  Report outReport_{};
  Report inReport_{};
  int lastTransferred_ = 0;

  // The exchanges look at traceOn_ only; traceMutex_ is taken when it is set.
  void TraceSent(bool written);
  void TraceReceived(int transferred);
  void TraceReport(const Report& report, int transferred, bool stale);
  void StopFailedTraceLocked(std::unique_ptr<FrameTrace>* ended, QString* reason);
  void TellTraceFailure(std::unique_ptr<FrameTrace> ended, const QString& reason);
  std::atomic<bool> traceOn_{false};
  mutable std::mutex traceMutex_;
  std::unique_ptr<FrameTrace> trace_;
  QString traceFailure_;
  std::function<void(const QString&)> traceFailureCallback_;

  void SetOpen(bool open);
  // A listener runs under its own lock, never under listenerMutex_, so that it
  // may add or remove listeners. The lock is recursive: a listener may remove
  // itself while it runs.
  struct OpenListener {
    int id = 0;
    std::function<void(bool)> fn;
    std::recursive_mutex callMutex;
    bool removed = false;   // guarded by callMutex
  };
  std::mutex listenerMutex_;
  std::vector<std::shared_ptr<OpenListener>> openListeners_;
  int nextListenerId_ = 0;

  mutable std::mutex stateMutex_;
  std::atomic<bool> deviceOpen_{false};
  std::atomic<uint8_t> cmdAreaLimit_{32};
  std::atomic<uint8_t> firmwareVersion_{0};
  std::atomic<uint16_t> firmwareVersionRaw_{0};
  QString modelName_, serialNumber_, manufacturer_, versionText_, devicePath_, deviceInfo_;
  QString vendorText_;
  QString pathFilter_;
};

// The firmware version number (major * 10 + minor, modulo 256) and the
// command-area limit (32 below version 15, else 52) of a version word.
uint8_t FirmwareVersionNumber(uint16_t versionRaw);
uint8_t CmdAreaLimitFor(uint16_t versionRaw);

// Model table: index 1..10 for the product string (ignoring case), 0 for none.
uint8_t ModelIndexFromProduct(const QString& product);
const char* ModelName(uint8_t index);   // "Lum-Ser" .. "LumKey-SerTon"; "" for 0

// How a model sets one of the nine gated controls of the main window:
// Enabled (check state kept), Disabled, Unchecked (and disabled), Checked (and disabled).
enum class Gate : uint8_t { Enabled, Disabled, Unchecked, Checked };
struct ModelGate {
  int controlId;
  Gate gate;
};
// The gates of model 1..10 for the controls 1020 1070 1045 1071 1072 1073 1074
// 1102 1103, in this order; empty for index 0 or above 10 (nothing changes).
std::vector<ModelGate> ModelFeatures(uint8_t modelIndex);

// Vendor and product ids of the family.
bool IsAcceptedIdentity(uint16_t vendorId, uint16_t productId);

}  // namespace dalvo
