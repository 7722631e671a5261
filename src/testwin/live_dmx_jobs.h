#pragma once
// The test window's jobs on the device worker: live DMX output (run state 5),
// set all channels (6), receive monitoring (7), the debug bytes (8) and the
// queued frame (10). They work on the shared DMX state of AppState and on the
// two stores the window fills before it sets the run state.
#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace dalvo {

class DeviceLink;
class DeviceWorker;
struct AppState;
struct Reply;

// Channels of one CMD_DMX_WRITE frame, and the chunks of a whole-image send.
constexpr int kDmxChunkChannels = 57;
constexpr int kDmxChunks = 9;
constexpr int kDmxChannelCount = 512;
// Most values an answer to CMD_DMX_READ can carry between its byte 6 and its checksum.
constexpr int kMaxDmxReadValues = 56;
// Most bytes of one CMD_UART_SEND frame.
constexpr int kMaxDebugBytes = 59;

// What an answer to CMD_DMX_READ did to the image.
struct DmxReadOutcome {
  bool answered = false;        // a valid 0xB2 answer: its signal flag was taken
  bool positionMatches = false; // it answers for the position asked now
  int copied = 0;               // values written into the image
};

class LiveDmxJobs {
 public:
  LiveDmxJobs(DeviceLink& link, DeviceWorker& worker, AppState& state);

  // Installs the jobs of run states 5, 6, 7, 8 and 10 on the worker.
  void Register();

  // --- stores the window fills before it sets run state 8 or 10 ---------------
  // The debug command: count, then the bytes (up to 255). Kept for the life of
  // the main window.
  void SetDebugCommand(std::span<const uint8_t> bytes);
  std::vector<uint8_t> debugCommand() const;
  // The queued frame (a scene recording: CMD_SCENE_RECORD, length 1, payload N).
  void SetQueuedFrame(uint8_t command, uint8_t length, uint8_t payload);

  // --- the jobs (worker thread); each returns the pause after it ---------------
  int LiveOutputPass();    // 5
  int FillAll();           // 6
  int MonitorDmxInput();   // 7
  int SendDebugBytes();    // 8
  int SendQueued();        // 10

  // --- frames -----------------------------------------------------------------
  // CMD_DMX_WRITE of n channels from position, with the arguments corrected:
  // position at most 511, n at most 57 and not past channel 512. Returns the n sent.
  int SendDmxChunk(int n, int position);
  // The payload of that frame (position high, low, n, values); *sent = n.
  static std::vector<uint8_t> DmxChunkPayload(int n, int position, const AppState& state, int* sent = nullptr);

  // Takes an answer to CMD_DMX_READ asked for position `asked`: a valid answer
  // gives its signal flag; its values go into the image only when it answers for
  // `asked`, holds at most 56 values and does not reach past channel 512.
  static DmxReadOutcome ApplyDmxReadAnswer(const Reply& reply, uint16_t asked, AppState& state);

 private:
  bool ReceiveMode() const;

  DeviceLink& link_;
  DeviceWorker& worker_;
  AppState& state_;

  mutable std::mutex storeMutex_;
  std::vector<uint8_t> debugCmd_;   // count byte, then the bytes
  uint8_t queuedLen_ = 0;
  uint8_t queuedCmd_ = 0;
  uint8_t queuedPayload_ = 0;
};

}  // namespace dalvo
