#pragma once
// Random contents of an emulated converter, for round-trip tests of what the
// tool reads from a device and writes back.
#include <algorithm>
#include <random>

#include "virtualdevice/virtual_device.h"

namespace dalvo::test {

// Random device contents: every settings byte random (reserved bytes and the
// head bytes past its length included), and random command lines: 1 to 15
// commands of 1 byte or more in the line's command area, checked or not, any
// interval (the list's command text has no form for a command of no bytes).
inline vdev::StoredState RandomDeviceState(std::mt19937& rng, int areaLimit) {
  auto byte = [&] { return static_cast<uint8_t>(rng() & 0xFF); };
  vdev::StoredState s = vdev::StoredState::Factory();
  for (auto& b : s.serial) b = byte();
  for (auto& b : s.switches) b = byte();
  for (auto& b : s.dmxToUart) b = byte();
  for (auto& b : s.modbusMaster) b = byte();
  for (auto& line : s.lines) {
    line.fill(0);
    if (rng() % 4 == 0) continue;   // an empty line
    int used = 0, count = 0;
    const int wanted = 1 + static_cast<int>(rng() % 15);
    while (count < wanted && used + 1 < areaLimit) {
      const int room = areaLimit - used - 1;   // after the length byte
      const int length = 1 + static_cast<int>(rng() % std::min(room, 20));
      line[static_cast<size_t>(4 + used)] = static_cast<uint8_t>(length);
      for (int i = 0; i < length; ++i) line[static_cast<size_t>(4 + used + 1 + i)] = byte();
      used += 1 + length;
      ++count;
    }
    line[0] = static_cast<uint8_t>(count);
    line[1] = static_cast<uint8_t>(rng() % 2);
    line[2] = byte();
    line[3] = byte();
  }
  return s;
}

}  // namespace dalvo::test
