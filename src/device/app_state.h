#pragma once
// Program-wide data that several subsystems share: the serial and general
// settings record and the 512-channel DMX image with its live-output state.
// Everything here may be touched by the window thread and the worker.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace dalvo {

// Serial and general settings, 28 bytes as the device keeps them (little-endian).
#pragma pack(push, 1)
struct MySerialSetting {
  uint8_t flags = 0x3E;            // bit0 DMX direction, 1 DMX512, 2 Modbus, 3 switch, 4 MIDI, 5 master
  uint8_t dmxChannelMode = 0;      // 0..4
  uint16_t dmxAddress = 0;         // DMX start address - 1
  uint32_t baudRate = 0;
  uint8_t parity = 0;
  uint8_t stopBits = 0;
  uint16_t modbusBaseAddress = 0;
  uint8_t rs485Address = 1;
  uint8_t dmxRefreshRate = 0;
  uint8_t reserved[14] = {};
};
#pragma pack(pop)
static_assert(sizeof(MySerialSetting) == 28);

struct AppState {
  // Serial settings record (window thread writes; the worker reads flags bit 0).
  mutable std::mutex serialMutex;
  MySerialSetting serialSetting;
  std::atomic<uint8_t> serialFlags{0x3E};   // mirror of serialSetting.flags for other threads

  // DMX channel image: channel k at index k-1.
  std::array<std::atomic<uint8_t>, 512> dmx{};
  std::atomic<uint16_t> faderStart{0};     // index of the channel on the first fader (0..504)
  std::atomic<uint8_t> dmxReceive{0};      // bit 0: the test window watches received DMX
  std::atomic<uint16_t> lastChanged{0};    // index of the channel a fader set last
  std::atomic<uint8_t> changeCount{0};     // fader changes not yet sent (stays at 255)
  // Channels changed by a fader and not yet sent, one bit per channel.
  std::array<std::atomic<uint64_t>, 8> changedChannels{};
  std::atomic<uint8_t> fullSendPending{0}; // send the whole image again ...
  std::atomic<uint16_t> chunkIndex{0};     // ... from this chunk (0..8) on
  std::atomic<uint8_t> fillValue{0};
  std::atomic<uint8_t> dmxSignalOk{0};     // the device's DMX-signal flag in receive mode

  // Requests a send of the whole image from its first chunk. Safe against the
  // worker stepping through a send that is under way.
  void RequestFullSend() {
    std::lock_guard lock(fullSendMutex_);
    fullSendPending = 1;
    chunkIndex = 0;
  }
  // The worker's step through a whole-image send: returns the chunk to send now
  // (0..chunks-1) and moves on, or -1 when no send is pending. After the last
  // chunk the request is done.
  int TakeChunk(int chunks) {
    std::lock_guard lock(fullSendMutex_);
    if (fullSendPending.load() == 0) return -1;
    const int index = chunkIndex.load();
    if (index + 1 >= chunks) {
      fullSendPending = 0;
      chunkIndex = 0;
    } else {
      chunkIndex = static_cast<uint16_t>(index + 1);
    }
    return index;
  }
  // A fader change: one more change to send, counting up to 255 and staying there.
  void CountChange() {
    uint8_t c = changeCount.load();
    while (c < 255 && !changeCount.compare_exchange_weak(c, static_cast<uint8_t>(c + 1))) {
    }
  }
  // A fader set channel index (0..511): it is the last changed one, it waits
  // to be sent, and one more change is counted. Call after writing the value.
  void NoteFaderChange(uint16_t index) {
    lastChanged = index;
    changedChannels[index / 64u].fetch_or(uint64_t{1} << (index % 64u));
    CountChange();
  }
  // The worker takes the channels changed since it last took them, in order.
  std::vector<uint16_t> TakeChangedChannels() {
    std::vector<uint16_t> out;
    for (std::size_t w = 0; w < changedChannels.size(); ++w) {
      const uint64_t bits = changedChannels[w].exchange(0);
      for (unsigned b = 0; b < 64; ++b)
        if (bits & (uint64_t{1} << b)) out.push_back(static_cast<uint16_t>(w * 64 + b));
    }
    return out;
  }
  // The worker takes changes to send: 3 or more become 1, fewer go down by one.
  // Returns false when nothing was pending.
  bool TakeChange() {
    uint8_t c = changeCount.load();
    while (c != 0 && !changeCount.compare_exchange_weak(c, static_cast<uint8_t>(c >= 3 ? 1 : c - 1))) {
    }
    return c != 0;
  }

  void ClearDmxState() {
    faderStart = 0;
    for (auto& v : dmx) v = 0;
    lastChanged = 0;
    changeCount = 0;
    for (auto& bits : changedChannels) bits = 0;
    {
      std::lock_guard lock(fullSendMutex_);
      fullSendPending = 0;
      chunkIndex = 0;
    }
    fillValue = 0;
    dmxSignalOk = 0;
  }

 private:
  std::mutex fullSendMutex_;
};

}  // namespace dalvo
