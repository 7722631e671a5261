#include "testwin/live_dmx_jobs.h"

#include <algorithm>

#include "device/app_state.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame.h"

namespace dalvo {
namespace {

// Pauses of the live jobs (ms, through the worker's pacing).
constexpr int kPauseAfterChunk = 3;
constexpr int kPauseAfterChange = 20;
constexpr int kPauseOnDisplay = 50;    // the answer was for the channels on display
constexpr int kPausePoll = 30;
constexpr int kReadAttempts = 1;

}  // namespace

LiveDmxJobs::LiveDmxJobs(DeviceLink& link, DeviceWorker& worker, AppState& state)
    : link_(link), worker_(worker), state_(state), debugCmd_{0} {}

void LiveDmxJobs::Register() {
  worker_.SetJob(kRunLiveOutput, [this] { return LiveOutputPass(); });
  worker_.SetJob(kRunFillAll, [this] { return FillAll(); });
  worker_.SetJob(kRunReceive, [this] { return MonitorDmxInput(); });
  worker_.SetJob(kRunDebugBytes, [this] { return SendDebugBytes(); });
  worker_.SetJob(kRunQueuedFrame, [this] { return SendQueued(); });
}

void LiveDmxJobs::SetDebugCommand(std::span<const uint8_t> bytes) {
  std::lock_guard lock(storeMutex_);
  const std::size_t count = std::min<std::size_t>(bytes.size(), 255);
  debugCmd_.assign(1, static_cast<uint8_t>(count));
  debugCmd_.insert(debugCmd_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

std::vector<uint8_t> LiveDmxJobs::debugCommand() const {
  std::lock_guard lock(storeMutex_);
  return debugCmd_;
}

void LiveDmxJobs::SetQueuedFrame(uint8_t command, uint8_t length, uint8_t payload) {
  std::lock_guard lock(storeMutex_);
  queuedCmd_ = command;
  queuedLen_ = length;
  queuedPayload_ = payload;
}

bool LiveDmxJobs::ReceiveMode() const { return (state_.dmxReceive.load() & 1u) != 0; }

std::vector<uint8_t> LiveDmxJobs::DmxChunkPayload(int n, int position, const AppState& state, int* sent) {
  position = std::clamp(position, 0, kDmxChannelCount - 1);
  n = std::clamp(n, 0, kDmxChunkChannels);
  n = std::min(n, kDmxChannelCount - position);
  std::vector<uint8_t> payload;
  payload.reserve(static_cast<std::size_t>(n + 3));
  payload.push_back(static_cast<uint8_t>(position >> 8));
  payload.push_back(static_cast<uint8_t>(position & 0xFF));
  payload.push_back(static_cast<uint8_t>(n));
  for (int i = 0; i < n; ++i) payload.push_back(state.dmx[static_cast<std::size_t>(position + i)].load());
  if (sent) *sent = n;
  return payload;
}

int LiveDmxJobs::SendDmxChunk(int n, int position) {
  int sent = 0;
  const auto payload = DmxChunkPayload(n, position, state_, &sent);
  link_.Send(CMD_DMX_WRITE, payload);
  return sent;
}

int LiveDmxJobs::LiveOutputPass() {
  // A whole-image request goes first, one chunk per pass.
  const int chunk = state_.TakeChunk(kDmxChunks);
  if (chunk >= 0) {
    SendDmxChunk(kDmxChunkChannels, kDmxChunkChannels * chunk);
    return kPauseAfterChunk;
  }
  // Nothing pending: sleep until a fader change, a request or a new run state
  // wakes the worker; the change then goes out at once.
  if (!state_.TakeChange()) return DeviceWorker::kPauseUntilWoken;
  // Every channel changed since the last pass, with the value it holds now:
  // each frame covers the changed channels within 57 from its first one (a
  // frame may carry unchanged channels between them, with their values).
  // When none is waiting (the repeat of a burst), the channel moved last.
  std::vector<uint16_t> changed = state_.TakeChangedChannels();
  if (changed.empty()) changed.push_back(state_.lastChanged.load());
  for (std::size_t i = 0; i < changed.size();) {
    const int first = changed[i];
    std::size_t j = i;
    while (j + 1 < changed.size() && changed[j + 1] < first + kDmxChunkChannels) ++j;
    if (i > 0) worker_.Pause(kPauseAfterChunk);
    SendDmxChunk(changed[j] - first + 1, first);
    i = j + 1;
  }
  return kPauseAfterChange;
}

int LiveDmxJobs::FillAll() {
  const uint8_t value = state_.fillValue.load();
  link_.Send(CMD_DMX_FILL, std::span<const uint8_t>(&value, 1));
  return 0;
}

DmxReadOutcome LiveDmxJobs::ApplyDmxReadAnswer(const Reply& reply, uint16_t asked, AppState& state) {
  DmxReadOutcome out;
  if (!reply.valid()) return out;   // none, short, damaged or another command's answer
  const uint8_t* frame = reply.frame();
  out.answered = true;
  state.dmxSignalOk = frame[2];
  const int position = frame[3] << 8 | frame[4];
  const int n = frame[5];
  if (position != asked) return out;   // an answer for a position no longer on display
  out.positionMatches = true;
  // Values are never taken from past the frame's value area, nor written past
  // channel 512: such an answer is malformed and left alone.
  if (n > kMaxDmxReadValues || position + n > kDmxChannelCount) return out;
  for (int i = 0; i < n; ++i) state.dmx[static_cast<std::size_t>(position + i)] = frame[6 + i];
  out.copied = n;
  return out;
}

int LiveDmxJobs::MonitorDmxInput() {
  int echo = 0;   // position of the last answer that matched
  do {
    const uint16_t asked = state_.faderStart.load();
    const uint8_t request[2] = {static_cast<uint8_t>(asked >> 8), static_cast<uint8_t>(asked & 0xFF)};
    const Reply reply = link_.Request(CMD_DMX_READ, request, kReadAttempts);
    if (ApplyDmxReadAnswer(reply, asked, state_).positionMatches) echo = asked;
    // The channels on display are answered: poll at the slower pace.
    if (echo == state_.faderStart.load()) worker_.Pause(kPauseOnDisplay);
    worker_.Pause(kPausePoll);
  } while (worker_.JobMayContinue(kRunReceive) && ReceiveMode());
  return DeviceWorker::kPauseDefault;
}

int LiveDmxJobs::SendDebugBytes() {
  const std::vector<uint8_t> cmd = debugCommand();
  const int count = cmd.empty() ? 0 : cmd[0];
  if (count >= 1 && count <= kMaxDebugBytes)
    link_.Send(CMD_UART_SEND, std::span<const uint8_t>(cmd.data(), static_cast<std::size_t>(count + 1)));
  return DeviceWorker::kPauseDefault;   // the worker returns to 7 or 5
}

int LiveDmxJobs::SendQueued() {
  uint8_t command = 0, length = 0, payload = 0;
  {
    std::lock_guard lock(storeMutex_);
    command = queuedCmd_;
    length = queuedLen_;
    payload = queuedPayload_;
  }
  // The store holds one payload byte; a frame carries at most 60.
  if (length <= kMaxPayload) link_.Send(command, std::span<const uint8_t>(&payload, std::min<int>(length, 1)));
  return DeviceWorker::kPauseDefault;
}

}  // namespace dalvo
