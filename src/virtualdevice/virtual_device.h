#pragma once
// An emulated converter of the family: it takes the tool's 65-byte reports,
// answers them the way the device's firmware does, keeps its settings records,
// command lines, scenes and DMX images, runs an upgrade loader, and fails on
// request the way hardware fails (lost, damaged, wrong, late or short answers,
// refusals, unplugging).
//
// Thread safety: every member may be called from any thread. One mutex guards
// the state; presence listeners are called without it held. Scheduled events
// (replug after a timed unplug, restarts) run on the device's own timer thread.
#include <QString>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "device/frame.h"

namespace dalvo::vdev {

using Clock = std::chrono::steady_clock;

struct Identity {
  uint16_t vendorId = 0x28E9;
  uint16_t productId = 0x1681;
  uint16_t version = 0x0105;   // HID version word: high byte major, low byte minor
  QString product = "LumKey-SerTonReg";
  QString serial = "0001";
  QString manufacturer = "Dalvo Lighting Co., Ltd";
  // The microcontroller identity answered to CMD_READ_ID (10 payload bytes).
  std::array<uint8_t, 10> mcuId{0x48, 0xFF, 0x72, 0x06, 0x57, 0x48, 0x39, 0x30, 0x34, 0x12};
};

// The device's own pace. The upgrade loader and the restarts take time on real
// hardware; tests shorten these.
struct Timing {
  int restartDelayMs = 20;      // from an accepted restart until the device leaves the bus
  int offBusMs = 300;           // how long a restarting device stays off the bus (0: it stays)
  int loaderReadyMs = 100;      // last header piece until the "ready for data" report
  int verifyMs = 100;           // last data packet until the verification report
  int appStartDelayMs = 2500;   // good verification report until the restart into the application
};

// Record sizes of the device's settings.
constexpr int kSerialSize = 28;
constexpr int kSwitchSize = 9;
constexpr int kSwitchEntries = 3;   // the switch record travels behind its entry count
constexpr int kDmxToUartSize = 20;
constexpr int kModbusMasterSize = 8;
constexpr int kLineSize = 56;      // cmdCount, enabled, intervalMs (2), command area (52)
constexpr int kLineCount = 32;
constexpr int kSceneCount = 6;
constexpr int kDmxChannels = 512;

// Reports kept for received() and the trace (the last ones), by default.
constexpr std::size_t kDefaultHistory = 100000;
// Answers the device holds for the tool at most; when the tool does not read,
// the oldest are dropped, as the device's full output buffer drops them.
constexpr std::size_t kMaxBacklog = 256;

// Running modes answered to CMD_READ_MODE.
constexpr uint8_t kModeLoader = 15;
constexpr uint8_t kModeApplication = 16;

// Status bytes of the device's answers.
constexpr uint8_t kStatusOk = 0;
constexpr uint8_t kStatusBadLength = 1;       // length byte or record length byte wrong
constexpr uint8_t kStatusFinished = 2;        // upgrade: image verified
constexpr uint8_t kStatusBadValue = 3;        // a value out of range (line number, scene ...)
constexpr uint8_t kStatusReady = 6;           // upgrade: loader ready for data
constexpr uint8_t kStatusNameMismatch = 8;    // upgrade: file name does not fit the model
constexpr uint8_t kStatusCheckFailed = 13;    // upgrade: application check failed
constexpr uint8_t kStatusPacketError = 17;    // upgrade: data packet out of order
constexpr uint8_t kStatusOutOfOrder = 0x20;   // upgrade command in the wrong phase
constexpr uint8_t kStatusUnknown = 0xFE;      // unknown command, or not served in this mode

// Everything the device keeps in its flash (what a factory reset restores and
// what the program's state file holds).
struct StoredState {
  std::array<uint8_t, kSerialSize> serial{};
  std::array<uint8_t, kSwitchSize> switches{};
  std::array<uint8_t, kDmxToUartSize> dmxToUart{};
  std::array<uint8_t, kModbusMasterSize> modbusMaster{};
  std::array<std::array<uint8_t, kLineSize>, kLineCount> lines{};
  std::array<std::array<uint8_t, kDmxChannels>, kSceneCount> scenes{};

  static StoredState Factory();
  bool operator==(const StoredState&) const = default;
};

// One message to the tool: a whole 65-byte report, or fewer bytes (a short report).
struct Answer {
  std::vector<uint8_t> bytes;
  Clock::time_point due;
};

class VirtualDevice {
 public:
  explicit VirtualDevice(Identity identity = {}, Timing timing = {});
  ~VirtualDevice();
  VirtualDevice(const VirtualDevice&) = delete;
  VirtualDevice& operator=(const VirtualDevice&) = delete;

  Identity identity() const;
  void SetIdentity(const Identity& identity);   // seen by the tool at the next enumeration
  Timing timing() const;
  void SetTiming(const Timing& timing);
  // Command-area length of a list line: 32 below version number 15, else 52.
  int areaLimit() const;

  // --- the bus ----------------------------------------------------------------
  // Takes one report from the tool (byte 0 report id, bytes 1..64 the frame).
  // Ignored while unplugged.
  void HandleReport(const uint8_t* report65);
  // The next answer due by `deadline`, waiting for it until then. Returns early
  // with nothing when the device leaves the bus or WakeReaders is called.
  // With a generation, nothing is taken once the device has left the bus since
  // that plug period began (a stale handle reads nothing).
  std::optional<std::vector<uint8_t>> TakeAnswer(Clock::time_point deadline,
                                                 std::optional<uint64_t> generation = {});
  // When the first queued answer is due (nothing when the queue is empty).
  std::optional<Clock::time_point> NextAnswerDue() const;
  void ClearAnswers();
  void WakeReaders();

  // --- presence -----------------------------------------------------------------
  bool plugged() const;
  // Incremented at every unplug; a handle opened in one plug period is dead in the next.
  uint64_t plugGeneration() const;
  // Leaves the bus (answers in flight are lost) and comes back after ms
  // milliseconds; ms <= 0 stays away until Replug.
  void Unplug(int ms = 0);
  void Replug();
  using PresenceListener = std::function<void(bool plugged)>;
  // Listeners run on the thread that changed the presence (a caller of Unplug or
  // Replug, or the device's timer thread), one at a time; they must not call
  // Unplug, Replug or the listener functions themselves.
  int AddPresenceListener(PresenceListener listener);
  void RemovePresenceListener(int id);   // waits for a call in progress

  // --- faults (each for the next answer(s) the device produces) ------------------
  void DropNext(int n);                  // the next n answers are not sent
  void DropAfter(int answered, int n);   // the next answered answers are sent, the n after them not
  void CorruptNext(int n = 1);           // checksum of the next n answers damaged
  void WrongCodeNext(int n = 1);         // answered with another command's response code
  void LateNext(int ms);                 // the next answer comes ms milliseconds late
  void ShortNext(int bytes);             // the next answer is a short report of that many bytes
  void RefuseNext(uint8_t status, int n = 1);   // the next n answered commands are refused with status
  void FailVerifyNext();                 // the next received image fails its check
  // The loader loses the data packet it accepted last (a failed flash write) and
  // answers the next data packet with a packet error that asks for it again.
  void RewindNext();
  // Whether a packet error carries the offset to continue from (payload of 7
  // bytes, the default) or only the loader's sequence number (3 bytes).
  void SetPacketErrorOffset(bool withOffset);
  // Whether a data packet that repeats the one accepted last (same sequence
  // number: its answer was lost or late) is answered as accepted again, with
  // its number, and not written twice, as some loaders do; by default it is
  // out of order and answered with a packet error.
  void SetAckRepeatedPacket(bool ack);
  // Whether a command-line read answer carries only the first 36 record bytes
  // (4 header bytes and 32 command-area bytes), as some firmware of the 52-byte
  // command area does, instead of the whole used record.
  void SetShortListRead(bool shortRead);
  void ClearFaults();

  // --- DMX ----------------------------------------------------------------------
  void SetInputSignal(bool present);
  void SetInput(int channel, uint8_t value);   // channel 1..512
  void SetDmxReadCount(int n);                 // values per CMD_DMX_READ answer (1..56)
  std::array<uint8_t, kDmxChannels> dmxOutput() const;
  std::array<uint8_t, kDmxChannels> dmxInput() const;
  bool inputSignal() const;
  std::vector<uint8_t> uartSent() const;       // every byte sent by CMD_UART_SEND, in order
  std::vector<std::vector<uint8_t>> uartMessages() const;
  void ClearUart();
  int shownScene() const;                      // last scene shown (0: none)

  // --- stored state and modes -----------------------------------------------------
  StoredState state() const;
  void SetState(const StoredState& state);
  void FactoryReset();
  uint8_t mode() const;                        // 15 loader, 16 application
  void SetMode(uint8_t mode);
  // Called (without the device's lock) after every change of the stored state.
  void SetStoreListener(std::function<void()> listener);

  // --- what the device saw ----------------------------------------------------------
  // The last reports taken while plugged in (at most historyLimit of them).
  std::vector<Report> received() const;
  void SetHistoryLimit(std::size_t reports);
  std::size_t historyLimit() const;
  uint64_t droppedAnswers() const;             // answers dropped from a full backlog
  void clearReceived();
  std::vector<Report> receivedWithCode(uint8_t code) const;
  // The last image the loader received in full (size announced by the start packet).
  std::vector<uint8_t> upgradeImage() const;
  QString upgradeFileName() const;
  int upgradesCompleted() const;
  int restarts() const;

  // The loader's file-name rule: the name (ASCII letters compared ignoring
  // case) begins with the model name, the next character is not a letter or
  // digit, and it ends in ".kro".
  static bool FirmwareNameFits(const QByteArray& name, const QString& model);

 private:
  struct UpgradeState {
    bool started = false;
    uint32_t size = 0;
    uint32_t headerReceived = 0;
    bool ready = false;
    uint32_t offset = 128;          // image offset of the next data byte
    uint16_t nextSeq = 0;
    uint32_t lastLength = 0;        // data bytes of the last accepted packet
    std::vector<uint8_t> image;
    QByteArray name;
  };

  // All of these run with mu_ held.
  void Dispatch(uint8_t code, uint8_t length, const uint8_t* payload, bool& stored);
  void Respond(uint8_t code, std::initializer_list<uint8_t> payload);
  void RespondBytes(uint8_t code, const std::vector<uint8_t>& payload, int delayMs = 0);
  void HandleApplication(uint8_t code, uint8_t length, const uint8_t* payload, bool& stored);
  void HandleLoader(uint8_t code, uint8_t length, const uint8_t* payload);
  void HandleUpgradeData(uint8_t length, const uint8_t* payload);
  void ScheduleRestart(int delayMs, uint8_t newMode);
  void Restart(uint8_t newMode, int offBus, int waitedMs);   // on the timer thread
  void SetPresence(bool plugged, int replugAfterMs, std::optional<uint8_t> newMode);

  void Schedule(int delayMs, std::function<void()> event);
  void TimerLoop();

  mutable std::mutex mu_;
  std::condition_variable answerCv_;
  Identity identity_;
  Timing timing_;
  bool plugged_ = true;
  uint64_t plugGeneration_ = 0;
  uint64_t wakeGeneration_ = 0;
  uint64_t unplugToken_ = 0;   // a timed replug belongs to one unplug
  std::deque<Answer> answers_;
  uint64_t droppedAnswers_ = 0;

  int passCount_ = 0;   // answers sent before dropCount_ applies
  int dropCount_ = 0, corruptCount_ = 0, wrongCodeCount_ = 0;
  int lateMs_ = 0, shortBytes_ = -1;
  std::optional<uint8_t> refuse_;
  int refuseCount_ = 0;
  bool failVerify_ = false;
  bool rewind_ = false;
  bool packetErrorOffset_ = true;

  StoredState stored_;
  uint8_t mode_ = kModeApplication;
  std::array<uint8_t, kDmxChannels> dmxOut_{};
  std::array<uint8_t, kDmxChannels> dmxIn_{};
  bool inputSignal_ = true;
  int dmxReadCount_ = 8;
  int shownScene_ = 0;
  std::vector<std::vector<uint8_t>> uart_;
  std::deque<Report> received_;
  std::size_t historyLimit_ = kDefaultHistory;
  UpgradeState upgrade_;
  bool ackRepeatedPacket_ = false;
  bool shortListRead_ = false;
  std::vector<uint8_t> lastImage_;
  QByteArray lastImageName_;
  int upgradesCompleted_ = 0;
  int restarts_ = 0;
  std::function<void()> storeListener_;

  std::mutex listenerMu_;      // held across a presence change and its notification
  std::map<int, PresenceListener> listeners_;
  int nextListenerId_ = 1;

  std::mutex timerMu_;
  std::condition_variable timerCv_;
  std::multimap<Clock::time_point, std::function<void()>> events_;
  bool stopTimer_ = false;
  std::thread timer_;
};

// CRC-16/MODBUS as the device's firmware computes it.
uint16_t DeviceCrc16(const uint8_t* data, std::size_t count);
// Name of a command code for traces ("CMD_READ_SERIAL"; an answer code gives "CMD_READ_SERIAL+0x80").
QString CodeName(uint8_t code);

}  // namespace dalvo::vdev
