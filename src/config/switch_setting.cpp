/*
 * Packs and unpacks the per-key mode byte, and copies the 9-byte record of keys K1 to K3 into a
 * write payload and out of a read answer.
 */
#include "config/switch_setting.h"

#include <cstring>

#include "config/settings_common.h"
#include "device/device_link.h"

namespace dalvo::config {

uint8_t EncodeKeyMode(uint8_t startIndex, uint8_t offScene, uint8_t onScene) {
  // For example start 1, off scene 2, on scene 5 gives 0x01 | 0x08 | 0xA0 = 0xA9; bit 1 always
  // stays 0.
  return static_cast<uint8_t>((startIndex & 0x01) | ((offScene & 0x07) << 2) | ((onScene & 0x07) << 5));
}

KeyModeFields DecodeKeyMode(uint8_t keyMode, uint16_t versionRaw) {
  KeyModeFields f;
  if (versionRaw > 12) {
    f.startIndex = keyMode & 0x01;
    const uint8_t on = (keyMode >> 5) & 0x07;
    const uint8_t off = (keyMode >> 2) & 0x07;
    // Three bits can hold 7, which is above kSceneCount and so reads as 0.
    f.onScene = on > kSceneCount ? 0 : on;
    f.offScene = off > kSceneCount ? 0 : off;
  } else {
    // The whole byte is taken unmasked as the start index, and both scenes stay empty.
    f.startIndex = keyMode;
  }
  return f;
}

std::array<uint8_t, 1 + sizeof(MySwitchSetting)> SwitchWritePayload(const MySwitchSetting& record) {
  std::array<uint8_t, 1 + sizeof(MySwitchSetting)> payload{};
  // The first byte is the entry count 3, not the byte size 9; the read check compares the answer's
  // size byte with the same count.
  payload[0] = kSwitchEntries;
  std::memcpy(payload.data() + 1, &record, sizeof record);
  return payload;
}

int CheckSwitchAnswer(const Reply& reply, MySwitchSetting* record) {
  const int error = CheckSettingsAnswer(reply, kSwitchEntries);
  if (error == 0) std::memcpy(record, reply.payload() + 2, sizeof *record);
  return error;
}

}  // namespace dalvo::config
