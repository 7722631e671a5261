#pragma once
// Program-wide data that several subsystems share: the serial and general
// settings record and the 512-channel DMX image with its live-output state.
// Everything here may be touched by the window thread and the worker.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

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
  std::atomic<uint16_t> faderStart{0};
  std::atomic<uint8_t> dmxReceive{0};
  std::atomic<uint16_t> lastChangedChannel{0};
  std::atomic<uint32_t> changeCount{0};
  std::atomic<uint8_t> fullSendPending{0};   // send the whole image again
  std::atomic<uint16_t> chunkIndex{0};
  std::atomic<uint8_t> fillValue{0};

  void ClearDmxState() {
    faderStart = 0;
    for (auto& v : dmx) v = 0;
    lastChangedChannel = 0;
    changeCount = 0;
    fullSendPending = 0;
    chunkIndex = 0;
    fillValue = 0;
  }
};

}  // namespace dalvo
