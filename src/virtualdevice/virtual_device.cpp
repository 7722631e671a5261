/*
 * Emulates the device on the bus. HandleReport takes each 65-byte report, checks the frame's
 * checksum and dispatches the command under mu_. RespondBytes queues each answer with a due time,
 * and TakeAnswer hands it out once that time has come. A private timer thread runs the events
 * passed to Schedule, which are used for restarts and timed replugs. SetPresence flips plugged_,
 * clears queued answers on unplug and calls the presence listeners. Fault counters such as
 * dropCount_, corruptCount_ and lateMs_ alter the next answers. The store listener is called
 * outside mu_ after any change to stored_.
 */
#include "virtualdevice/virtual_device.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

namespace dalvo::vdev {

namespace {

// Upper bound that SetDmxReadCount clamps to.
constexpr int kMaxValuesPerRead = 56;

uint8_t VersionNumber(uint16_t version) {
  // The high byte counts tens and the low byte units: 0x0105 gives 1*10+5 = 15, which selects the
  // 52-byte line area, while 0x0104 gives 14 and the 32-byte area.
  return static_cast<uint8_t>((version >> 8) * 10 + (version & 0xFF));
}

bool IsSendOnly(uint8_t code) {
  // These commands never get an answer. They are also exempt from the refuse_ injection in
  // Dispatch, so they do not use up its count.
  switch (code) {
    case CMD_DMX_WRITE:
    case CMD_DMX_FILL:
    case CMD_SCENE_RECORD:
    case CMD_SHOW_SCENE:
    case CMD_UART_SEND:
    case CMD_ENTER_IAP:
      return true;
    default:
      return false;
  }
}

bool IsLoaderCommand(uint8_t code) {
  // These are the only commands served in loader mode. CMD_READ_ID, CMD_RESTART and CMD_READ_MODE
  // are handled by the application too, while the upgrade commands fall to its unknown-command
  // answer.
  switch (code) {
    case CMD_UPGRADE_START:
    case CMD_UPGRADE_HEADER:
    case CMD_UPGRADE_DATA:
    case CMD_READ_ID:
    case CMD_RESTART:
    case CMD_READ_MODE:
      return true;
    default:
      return false;
  }
}

}  // namespace

uint16_t DeviceCrc16(const uint8_t* data, std::size_t count) {
  // Checksum taken byte by byte, low bit first, with start value 0xFFFF and the reflected
  // polynomial 0xA001. HandleReport and RespondBytes store the result high byte first in
  // frame[62..63].
  uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= data[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

QString CodeName(uint8_t code) {
  static const std::pair<uint8_t, const char*> kNames[] = {
      {CMD_LIST_BEGIN, "CMD_LIST_BEGIN"},
      {CMD_LIST_WRITE, "CMD_LIST_WRITE"},
      {CMD_LIST_READ, "CMD_LIST_READ"},
      {CMD_WRITE_SERIAL, "CMD_WRITE_SERIAL"},
      {CMD_READ_SERIAL, "CMD_READ_SERIAL"},
      {CMD_WRITE_SWITCH, "CMD_WRITE_SWITCH"},
      {CMD_READ_SWITCH, "CMD_READ_SWITCH"},
      {CMD_SET_DMX_TO_UART, "CMD_SET_DMX_TO_UART"},
      {CMD_GET_DMX_TO_UART, "CMD_GET_DMX_TO_UART"},
      {CMD_WRITE_MODBUS_MASTER, "CMD_WRITE_MODBUS_MASTER"},
      {CMD_READ_MODBUS_MASTER, "CMD_READ_MODBUS_MASTER"},
      {CMD_DMX_WRITE, "CMD_DMX_WRITE"},
      {CMD_DMX_READ, "CMD_DMX_READ"},
      {CMD_DMX_FILL, "CMD_DMX_FILL"},
      {CMD_SCENE_RECORD, "CMD_SCENE_RECORD"},
      {CMD_SHOW_SCENE, "CMD_SHOW_SCENE"},
      {CMD_UART_SEND, "CMD_UART_SEND"},
      {CMD_UPGRADE_START, "CMD_UPGRADE_START"},
      {CMD_UPGRADE_HEADER, "CMD_UPGRADE_HEADER"},
      {CMD_UPGRADE_DATA, "CMD_UPGRADE_DATA"},
      {CMD_READ_ID, "CMD_READ_ID"},
      {CMD_RESTART, "CMD_RESTART"},
      {CMD_ENTER_IAP, "CMD_ENTER_IAP"},
      {CMD_READ_MODE, "CMD_READ_MODE"},
      {CMD_FACTORY_RESET, "CMD_FACTORY_RESET"},
  };
  // Codes from 0x80 up are named as answers to code-0x80 with a "+0x80" suffix. A code not in the
  // table prints as two lowercase hex digits; for example 10, if unlisted, prints as "0x0a".
  const bool answer = code >= 0x80;
  const uint8_t command = answer ? static_cast<uint8_t>(code - 0x80) : code;
  for (const auto& [c, name] : kNames) {
    if (c == command) return QString::fromLatin1(name) + (answer ? QStringLiteral("+0x80") : QString());
  }
  return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'));
}

StoredState StoredState::Factory() {
  StoredState s;
  // Serial and general settings: everything on, device drives DMX output, 9600 8N1,
  // RS485 address 1, DMX address 1, 30 Hz refresh.
  s.serial[0] = 0x3E;
  const uint32_t baud = 9600;
  // The baud rate is stored least significant byte first in serial[4..7]: 9600 = 0x2580 gives
  // 0x80, 0x25, 0, 0.
  for (int i = 0; i < 4; ++i) s.serial[4 + i] = static_cast<uint8_t>(baud >> (8 * i));
  s.serial[12] = 1;
  s.serial[13] = 30;
  // Switches: K1..K3 "On" send lines 1..3.
  s.switches = {0, 1, 0, 0, 2, 0, 0, 3, 0};
  // Byte stream: head 55 AA, channels 1..16, no check, start byte 1, auto send, 30 ms.
  s.dmxToUart = {2, 0x55, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 16, 0, 0, 1, 0, 30, 0};
  // Modbus master: slave 1, register 1001, 16 registers, auto send, 50 ms.
  s.modbusMaster = {1, 0xE9, 0x03, 16, 0, 50, 0, 0};
  return s;
}

VirtualDevice::VirtualDevice(Identity identity, Timing timing)
    : identity_(std::move(identity)), timing_(timing), stored_(StoredState::Factory()) {
  // The timer thread starts at once and runs until the destructor stops it; it uses this, so every
  // member must be ready before it starts.
  timer_ = std::thread([this] { TimerLoop(); });
}

VirtualDevice::~VirtualDevice() {
  {
    std::lock_guard lock(timerMu_);
    // The flag is set under timerMu_ so that TimerLoop cannot miss the notify between its check
    // and its wait.
    stopTimer_ = true;
  }
  timerCv_.notify_all();
  timer_.join();
}

Identity VirtualDevice::identity() const {
  std::lock_guard lock(mu_);
  return identity_;
}

void VirtualDevice::SetIdentity(const Identity& identity) {
  std::lock_guard lock(mu_);
  identity_ = identity;
}

Timing VirtualDevice::timing() const {
  std::lock_guard lock(mu_);
  return timing_;
}

void VirtualDevice::SetTiming(const Timing& timing) {
  std::lock_guard lock(mu_);
  timing_ = timing;
}

int VirtualDevice::areaLimit() const {
  std::lock_guard lock(mu_);
  // Same rule as CMD_LIST_WRITE and CMD_LIST_READ use in HandleApplication.
  return VersionNumber(identity_.version) < 15 ? 32 : 52;
}

// --- bus ---------------------------------------------------------------------

void VirtualDevice::HandleReport(const uint8_t* report65) {
  std::function<void()> storeListener;
  {
    std::lock_guard lock(mu_);
    // While off the bus, reports are neither recorded in the history nor answered.
    if (!plugged_) return;
    Report r;
    std::memcpy(r.data(), report65, kReportSize);
    received_.push_back(r);
    while (received_.size() > historyLimit_) received_.pop_front();
    // report65[0] precedes the 64-byte frame: code, length, payload, and the checksum in
    // frame[62..63].
    const uint8_t* frame = report65 + 1;
    const uint8_t code = frame[0];
    const uint8_t length = frame[1];
    // A frame whose checksum does not match (or whose length byte runs past the
    // frame) is ignored, as the firmware does.
    if (length > kMaxPayload) return;
    // The checksum covers the code, the length and the payload bytes; for a length of 3 it covers
    // frame[0..4].
    const uint16_t crc = DeviceCrc16(frame, length + 2u);
    if (((crc >> 8) & 0xFF) != frame[62] || (crc & 0xFF) != frame[63]) return;

    bool stored = false;
    Dispatch(code, length, frame + 2, stored);
    if (stored) storeListener = storeListener_;
  }
  // The store listener is called after mu_ is released, so it can call back into this device, for
  // example state().
  if (storeListener) storeListener();
}

void VirtualDevice::Dispatch(uint8_t code, uint8_t length, const uint8_t* payload, bool& stored) {
  if (!IsSendOnly(code) && refuse_) {
    const uint8_t status = *refuse_;
    // refuse_ answers the next refuseCount_ answerable commands with its status and then clears
    // itself.
    if (--refuseCount_ <= 0) refuse_.reset();
    if (code == CMD_LIST_WRITE || code == CMD_LIST_READ)
      Respond(ResponseCode(code), {status, length >= 1 ? payload[0] : uint8_t{0}});
    else
      Respond(ResponseCode(code), {status});
    return;
  }
  if (mode_ == kModeLoader) {
    if (IsLoaderCommand(code))
      HandleLoader(code, length, payload);
    else if (!IsSendOnly(code))
      Respond(ResponseCode(code), {kStatusUnknown});
    return;
  }
  HandleApplication(code, length, payload, stored);
}

void VirtualDevice::HandleApplication(uint8_t code, uint8_t length, const uint8_t* payload,
                                      bool& stored) {
  const uint8_t rc = ResponseCode(code);
  // A settings write: payload = record length byte, then the record.
  // The byte before a record is its size, except for the switch record, which
  // leads with its number of entries (3 of 3 bytes).
  auto writeRecord = [&](uint8_t* record, int size, int lead) {
    // For example, a 20-byte record needs length 21 and payload[0] equal to lead; anything else
    // answers kStatusBadLength and leaves the record untouched.
    if (length != size + 1 || payload[0] != lead) {
      Respond(rc, {kStatusBadLength});
      return;
    }
    std::memcpy(record, payload + 1, size);
    stored = true;
    Respond(rc, {kStatusOk});
  };
  auto readRecord = [&](const uint8_t* record, int size, int lead) {
    if (length != 0) {
      Respond(rc, {kStatusBadLength});
      return;
    }
    // The read answer is shaped like the write payload: status, the lead byte, then the record.
    std::vector<uint8_t> p{kStatusOk, static_cast<uint8_t>(lead)};
    p.insert(p.end(), record, record + size);
    RespondBytes(rc, p);
  };
  auto noPayload = [&] {
    if (length == 0) return true;
    Respond(rc, {kStatusBadLength});
    return false;
  };

  switch (code) {
    case CMD_LIST_BEGIN:
      if (!noPayload()) return;
      // A burn replaces the whole table: lines that are not sent stay empty.
      for (auto& line : stored_.lines) line.fill(0);
      stored = true;
      Respond(rc, {kStatusOk});
      return;
    case CMD_LIST_WRITE: {
      const int limit = VersionNumber(identity_.version) < 15 ? 32 : 52;
      const uint8_t line = length >= 1 ? payload[0] : 0;
      // The payload is the line number, 4 bytes and limit area bytes: 37 bytes for version 14 and
      // 57 bytes for version 15.
      if (length != limit + 5) {
        Respond(rc, {kStatusBadLength, line});
        return;
      }
      if (line < 1 || line > kLineCount) {
        Respond(rc, {kStatusBadValue, line});
        return;
      }
      auto& rec = stored_.lines[line - 1];
      // The record is cleared before the copy, so a short area leaves the tail of the record
      // zeroed.
      rec.fill(0);
      std::memcpy(rec.data(), payload + 1, 4 + limit);
      stored = true;
      Respond(rc, {kStatusOk, line});
      return;
    }
    case CMD_LIST_READ: {
      const int limit = VersionNumber(identity_.version) < 15 ? 32 : 52;
      const uint8_t line = length >= 1 ? payload[0] : 0;
      if (length != 1) {
        Respond(rc, {kStatusBadLength, line});
        return;
      }
      if (line < 1 || line > kLineCount) {
        Respond(rc, {kStatusBadValue, line});
        return;
      }
      std::vector<uint8_t> p{kStatusOk, line};
      const auto& rec = stored_.lines[line - 1];
      // shortListRead_ caps the area sent at 32 bytes even when the version allows 52.
      p.insert(p.end(), rec.begin(), rec.begin() + 4 + (shortListRead_ ? std::min(limit, 32) : limit));
      RespondBytes(rc, p);
      return;
    }
    case CMD_WRITE_SERIAL: writeRecord(stored_.serial.data(), kSerialSize, kSerialSize); return;
    case CMD_READ_SERIAL: readRecord(stored_.serial.data(), kSerialSize, kSerialSize); return;
    case CMD_WRITE_SWITCH: writeRecord(stored_.switches.data(), kSwitchSize, kSwitchEntries); return;
    case CMD_READ_SWITCH: readRecord(stored_.switches.data(), kSwitchSize, kSwitchEntries); return;
    case CMD_SET_DMX_TO_UART: writeRecord(stored_.dmxToUart.data(), kDmxToUartSize, kDmxToUartSize); return;
    case CMD_GET_DMX_TO_UART: readRecord(stored_.dmxToUart.data(), kDmxToUartSize, kDmxToUartSize); return;
    case CMD_WRITE_MODBUS_MASTER: writeRecord(stored_.modbusMaster.data(), kModbusMasterSize, kModbusMasterSize); return;
    case CMD_READ_MODBUS_MASTER: readRecord(stored_.modbusMaster.data(), kModbusMasterSize, kModbusMasterSize); return;

    case CMD_DMX_WRITE: {
      if (length < 4) return;
      // The start channel is big-endian and 0-based. A bad count, length or range is dropped
      // silently, since this command is never answered.
      const int pos = payload[0] << 8 | payload[1];
      const int n = payload[2];
      if (n < 1 || n > 57 || length != n + 3 || pos + n > kDmxChannels) return;
      std::memcpy(dmxOut_.data() + pos, payload + 3, n);
      return;
    }
    case CMD_DMX_READ: {
      if (length != 2) {
        Respond(rc, {kStatusBadLength});
        return;
      }
      const int pos = payload[0] << 8 | payload[1];
      // The count is cut at the end of the universe, and a start at or past it gives 0 values. The
      // answer holds the signal flag, the echoed start, the count and the values.
      const int n = pos >= kDmxChannels ? 0 : std::min(dmxReadCount_, kDmxChannels - pos);
      std::vector<uint8_t> p(4 + static_cast<std::size_t>(n));
      p[0] = inputSignal_ ? 1 : 0;
      p[1] = payload[0];
      p[2] = payload[1];
      p[3] = static_cast<uint8_t>(n);
      if (n > 0) std::memcpy(p.data() + 4, dmxIn_.data() + pos, static_cast<std::size_t>(n));
      RespondBytes(rc, p);
      return;
    }
    case CMD_DMX_FILL:
      if (length == 1) dmxOut_.fill(payload[0]);
      return;
    case CMD_SCENE_RECORD:
      if (length == 1 && payload[0] >= 1 && payload[0] <= kSceneCount) {
        // The scene takes a copy of the current output, and showing it copies it back, so later
        // DMX writes change neither.
        stored_.scenes[payload[0] - 1] = dmxOut_;
        stored = true;
      }
      return;
    case CMD_SHOW_SCENE:
      if (length == 1 && payload[0] >= 1 && payload[0] <= kSceneCount) {
        dmxOut_ = stored_.scenes[payload[0] - 1];
        shownScene_ = payload[0];
      }
      return;
    case CMD_UART_SEND:
      // payload[0] is the byte count, from 1 to 59, and it must account for the rest of the
      // payload exactly.
      if (length >= 2 && payload[0] >= 1 && payload[0] <= 59 && length == payload[0] + 1)
        uart_.emplace_back(payload + 1, payload + 1 + payload[0]);
      return;

    case CMD_READ_ID:
      if (!noPayload()) return;
      RespondBytes(rc, std::vector<uint8_t>(identity_.mcuId.begin(), identity_.mcuId.end()));
      return;
    case CMD_RESTART:
      if (!noPayload()) return;
      Respond(rc, {kStatusOk});
      // The answer is queued before the restart is scheduled, and Restart waits for queued
      // answers, so the tool can still receive it.
      ScheduleRestart(timing_.restartDelayMs, kModeApplication);
      return;
    case CMD_ENTER_IAP:
      if (length == 0) ScheduleRestart(timing_.restartDelayMs, kModeLoader);
      return;
    case CMD_READ_MODE:
      if (!noPayload()) return;
      Respond(rc, {mode_});
      return;
    case CMD_FACTORY_RESET:
      if (!noPayload()) return;
      stored_ = StoredState::Factory();
      stored = true;
      Respond(rc, {kStatusOk});
      return;
    default:
      // Unknown command, or a loader command while the application runs.
      Respond(rc, {kStatusUnknown});
      return;
  }
}

void VirtualDevice::Respond(uint8_t code, std::initializer_list<uint8_t> payload) {
  RespondBytes(code, std::vector<uint8_t>(payload));
}

void VirtualDevice::RespondBytes(uint8_t code, const std::vector<uint8_t>& payload, int delayMs) {
  // passCount_ lets that many answers through untouched before dropCount_ starts discarding; a
  // dropped answer consumes no other injection counter.
  if (passCount_ > 0) {
    --passCount_;
  } else if (dropCount_ > 0) {
    --dropCount_;
    return;
  }
  std::vector<uint8_t> r(kReportSize, 0);
  uint8_t* frame = r.data() + 1;
  if (wrongCodeCount_ > 0) {
    --wrongCodeCount_;
    // Another command's answer code, with an intact checksum.
    code = code == ResponseCode(CMD_READ_ID) ? ResponseCode(CMD_READ_MODE) : ResponseCode(CMD_READ_ID);
  }
  const auto n = static_cast<uint8_t>(std::min<std::size_t>(payload.size(), kMaxPayload));
  frame[0] = code;
  frame[1] = n;
  if (n > 0) std::memcpy(frame + 2, payload.data(), n);
  uint16_t crc = DeviceCrc16(frame, n + 2u);
  if (corruptCount_ > 0) {
    --corruptCount_;
    // Flipping bits after the checksum is computed leaves a frame whose stored checksum does not
    // match its contents.
    crc ^= 0x5AA5;
  }
  frame[62] = static_cast<uint8_t>(crc >> 8);
  frame[63] = static_cast<uint8_t>(crc & 0xFF);
  if (shortBytes_ >= 0) {
    // The report is cut to at most kReportSize-1 bytes, so it is always short. The -1 value means
    // the option is off.
    r.resize(static_cast<std::size_t>(std::min(shortBytes_, kReportSize - 1)));
    shortBytes_ = -1;
  }
  Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs + lateMs_);
  lateMs_ = 0;
  // Answers leave the device in order: one cannot overtake a late one.
  if (!answers_.empty()) due = std::max(due, answers_.back().due);
  answers_.push_back({std::move(r), due});
  // The oldest answers are discarded first, and each one discarded is counted in droppedAnswers_.
  while (answers_.size() > kMaxBacklog) {
    answers_.pop_front();
    ++droppedAnswers_;
  }
  answerCv_.notify_all();
}

std::optional<std::vector<uint8_t>> VirtualDevice::TakeAnswer(Clock::time_point deadline,
                                                              std::optional<uint64_t> generation) {
  std::unique_lock lock(mu_);
  // WakeReaders bumps wakeGeneration_, so a reader waiting since before the bump returns empty
  // instead of waiting for its deadline.
  const uint64_t wake = wakeGeneration_;
  for (;;) {
    if (!plugged_ || (generation && *generation != plugGeneration_) || wake != wakeGeneration_)
      return std::nullopt;
    const auto now = Clock::now();
    // Only the front answer is checked; answers are queued in due order.
    if (!answers_.empty() && answers_.front().due <= now) {
      auto bytes = std::move(answers_.front().bytes);
      answers_.pop_front();
      return bytes;
    }
    if (now >= deadline) return std::nullopt;
    auto until = deadline;
    if (!answers_.empty()) until = std::min(until, answers_.front().due);
    // The reader wakes at the earlier of the deadline and the front answer's due time, or when
    // RespondBytes, SetPresence or WakeReaders notifies it.
    answerCv_.wait_until(lock, until);
  }
}

std::optional<Clock::time_point> VirtualDevice::NextAnswerDue() const {
  std::lock_guard lock(mu_);
  if (answers_.empty()) return std::nullopt;
  return answers_.front().due;
}

void VirtualDevice::ClearAnswers() {
  std::lock_guard lock(mu_);
  answers_.clear();
}

void VirtualDevice::WakeReaders() {
  std::lock_guard lock(mu_);
  ++wakeGeneration_;
  answerCv_.notify_all();
}

// --- presence ----------------------------------------------------------------

bool VirtualDevice::plugged() const {
  std::lock_guard lock(mu_);
  return plugged_;
}

uint64_t VirtualDevice::plugGeneration() const {
  std::lock_guard lock(mu_);
  return plugGeneration_;
}

void VirtualDevice::Unplug(int ms) { SetPresence(false, ms, std::nullopt); }

void VirtualDevice::Replug() { SetPresence(true, 0, std::nullopt); }

void VirtualDevice::SetPresence(bool plugged, int replugAfterMs, std::optional<uint8_t> newMode) {
  // listenerMu_ is held across the listener calls, so they cannot run at the same time as
  // AddPresenceListener or RemovePresenceListener.
  std::lock_guard listenerLock(listenerMu_);
  bool changed = false;
  uint64_t token = 0;
  {
    std::lock_guard lock(mu_);
    if (newMode) {
      mode_ = *newMode;
      upgrade_ = UpgradeState{};
      ++restarts_;
    }
    if (plugged_ != plugged) {
      changed = true;
      plugged_ = plugged;
      if (!plugged) {
        // Readers that pass a generation to TakeAnswer stop receiving answers after the device
        // leaves the bus, even once it returns.
        ++plugGeneration_;
        answers_.clear();
      }
      answerCv_.notify_all();
    }
    // Every presence change, whether or not it changes plugged_, invalidates any pending timed
    // replug.
    token = ++unplugToken_;
  }
  if (!plugged && replugAfterMs > 0) {
    Schedule(replugAfterMs, [this, token] {
      {
        std::lock_guard lock(mu_);
        if (token != unplugToken_) return;   // replugged or unplugged again meanwhile
      }
      Replug();
    });
  }
  if (changed) {
    // The listeners run after mu_ is released and only on a real change; a repeated Unplug or
    // Replug calls none.
    for (auto& [id, listener] : listeners_) listener(plugged);
  }
}

void VirtualDevice::ScheduleRestart(int delayMs, uint8_t newMode) {
  // Runs with mu_ held: only schedules. The restart leaves the bus, switches
  // program, and comes back after the off-bus time.
  const int offBus = timing_.offBusMs;
  // Schedule takes only timerMu_, so calling it with mu_ held does not lock mu_ twice.
  Schedule(delayMs, [this, newMode, offBus] { Restart(newMode, offBus, 0); });
}

void VirtualDevice::Restart(uint8_t newMode, int offBus, int waitedMs) {
  // A device sends what it has answered before it restarts: while answers are
  // still queued (not yet taken by the bus), the restart waits for them.
  constexpr int kMostAnswerWaitMs = 200;
  {
    std::lock_guard lock(mu_);
    if (plugged_ && !answers_.empty() && waitedMs < kMostAnswerWaitMs) {
      // The queue is rechecked every millisecond for about 200 tries; an unplugged device or an
      // empty queue goes ahead at once.
      Schedule(1, [this, newMode, offBus, waitedMs] { Restart(newMode, offBus, waitedMs + 1); });
      return;
    }
  }
  if (offBus > 0) {
    // The mode changes while the device leaves the bus, and the device replugs after offBus ms.
    SetPresence(false, offBus, newMode);
  } else {
    // With no off-bus time, the mode changes without the device leaving the bus, so no presence
    // listener is called.
    std::lock_guard lock(mu_);
    mode_ = newMode;
    upgrade_ = UpgradeState{};
    ++restarts_;
  }
}

int VirtualDevice::AddPresenceListener(PresenceListener listener) {
  std::lock_guard lock(listenerMu_);
  const int id = nextListenerId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void VirtualDevice::RemovePresenceListener(int id) {
  std::lock_guard lock(listenerMu_);
  listeners_.erase(id);
}

// --- timer -------------------------------------------------------------------

void VirtualDevice::Schedule(int delayMs, std::function<void()> event) {
  {
    std::lock_guard lock(timerMu_);
    // A negative delay is treated as 0. Events are keyed by due time, and TimerLoop takes the
    // first entry as the next one due.
    events_.emplace(Clock::now() + std::chrono::milliseconds(std::max(delayMs, 0)), std::move(event));
  }
  timerCv_.notify_all();
}

void VirtualDevice::TimerLoop() {
  std::unique_lock lock(timerMu_);
  for (;;) {
    if (stopTimer_) return;
    if (events_.empty()) {
      // An empty queue waits for Schedule or the destructor to notify it.
      timerCv_.wait(lock);
      continue;
    }
    const auto due = events_.begin()->first;
    if (Clock::now() < due) {
      timerCv_.wait_until(lock, due);
      continue;
    }
    auto event = std::move(events_.begin()->second);
    events_.erase(events_.begin());
    // The lock is released while the event runs, because events call Schedule, which takes
    // timerMu_.
    lock.unlock();
    event();
    lock.lock();
  }
}

// --- DMX ---------------------------------------------------------------------

void VirtualDevice::SetInputSignal(bool present) {
  std::lock_guard lock(mu_);
  inputSignal_ = present;
}

void VirtualDevice::SetInput(int channel, uint8_t value) {
  std::lock_guard lock(mu_);
  // Channels are 1-based here, and a channel out of range is ignored.
  if (channel >= 1 && channel <= kDmxChannels) dmxIn_[channel - 1] = value;
}

void VirtualDevice::SetDmxReadCount(int n) {
  std::lock_guard lock(mu_);
  // The value is clamped to 1..56, so 0 gives 1 and 100 gives 56.
  dmxReadCount_ = std::clamp(n, 1, kMaxValuesPerRead);
}

std::array<uint8_t, kDmxChannels> VirtualDevice::dmxOutput() const {
  std::lock_guard lock(mu_);
  return dmxOut_;
}

std::array<uint8_t, kDmxChannels> VirtualDevice::dmxInput() const {
  std::lock_guard lock(mu_);
  return dmxIn_;
}

bool VirtualDevice::inputSignal() const {
  std::lock_guard lock(mu_);
  return inputSignal_;
}

std::vector<uint8_t> VirtualDevice::uartSent() const {
  std::lock_guard lock(mu_);
  std::vector<uint8_t> all;
  // The messages are joined in the order they were sent, with no separators.
  for (const auto& m : uart_) all.insert(all.end(), m.begin(), m.end());
  return all;
}

std::vector<std::vector<uint8_t>> VirtualDevice::uartMessages() const {
  std::lock_guard lock(mu_);
  return uart_;
}

void VirtualDevice::ClearUart() {
  std::lock_guard lock(mu_);
  uart_.clear();
}

int VirtualDevice::shownScene() const {
  std::lock_guard lock(mu_);
  return shownScene_;
}

// --- stored state ------------------------------------------------------------

StoredState VirtualDevice::state() const {
  std::lock_guard lock(mu_);
  return stored_;
}

void VirtualDevice::SetState(const StoredState& state) {
  std::lock_guard lock(mu_);
  stored_ = state;
}

void VirtualDevice::FactoryReset() {
  std::function<void()> listener;
  {
    std::lock_guard lock(mu_);
    stored_ = StoredState::Factory();
    listener = storeListener_;
  }
  // Unlike SetState, a factory reset notifies the store listener, and does so outside mu_.
  if (listener) listener();
}

uint8_t VirtualDevice::mode() const {
  std::lock_guard lock(mu_);
  return mode_;
}

void VirtualDevice::SetMode(uint8_t mode) {
  std::lock_guard lock(mu_);
  mode_ = mode;
  // Unlike a restart, setting the mode directly does not count in restarts_.
  upgrade_ = UpgradeState{};
}

void VirtualDevice::SetStoreListener(std::function<void()> listener) {
  std::lock_guard lock(mu_);
  storeListener_ = std::move(listener);
}

std::vector<Report> VirtualDevice::received() const {
  std::lock_guard lock(mu_);
  return {received_.begin(), received_.end()};
}

void VirtualDevice::SetHistoryLimit(std::size_t reports) {
  std::lock_guard lock(mu_);
  historyLimit_ = reports;
  while (received_.size() > historyLimit_) received_.pop_front();
}

std::size_t VirtualDevice::historyLimit() const {
  std::lock_guard lock(mu_);
  return historyLimit_;
}

uint64_t VirtualDevice::droppedAnswers() const {
  std::lock_guard lock(mu_);
  return droppedAnswers_;
}

void VirtualDevice::clearReceived() {
  std::lock_guard lock(mu_);
  received_.clear();
}

std::vector<Report> VirtualDevice::receivedWithCode(uint8_t code) const {
  std::lock_guard lock(mu_);
  std::vector<Report> out;
  for (const auto& r : received_)
    if (r[1] == code) out.push_back(r);
  return out;
}

std::vector<uint8_t> VirtualDevice::upgradeImage() const {
  std::lock_guard lock(mu_);
  return lastImage_;
}

QString VirtualDevice::upgradeFileName() const {
  std::lock_guard lock(mu_);
  return QString::fromLatin1(lastImageName_);
}

int VirtualDevice::upgradesCompleted() const {
  std::lock_guard lock(mu_);
  return upgradesCompleted_;
}

int VirtualDevice::restarts() const {
  std::lock_guard lock(mu_);
  return restarts_;
}

}  // namespace dalvo::vdev
