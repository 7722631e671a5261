#pragma once
// Switch input settings: for K1, K2, K3 the start state, the "On" and "Off"
// command lines and scenes, as the 9-byte record the device keeps.
#include <array>
#include <cstdint>
#include <optional>

namespace dalvo {

struct Reply;

#pragma pack(push, 1)
struct MySwitchEntry {
  uint8_t keyMode = 0;      // bit 0 start state, bits 2-4 "Off" scene, bits 5-7 "On" scene
  uint8_t onCmdLine = 0;    // 0 no command, 1..32 command line
  uint8_t offCmdLine = 0;
};
struct MySwitchSetting {
  MySwitchEntry key[3];     // K1, K2, K3
};
#pragma pack(pop)
static_assert(sizeof(MySwitchEntry) == 3);
static_assert(sizeof(MySwitchSetting) == 9);

namespace config {

constexpr uint8_t kSwitchEntries = 3;
constexpr uint8_t kSceneCount = 6;
constexpr uint8_t kCommandLines = 32;

// keyMode as written: start index | off scene << 2 | on scene << 5.
uint8_t EncodeKeyMode(uint8_t startIndex, uint8_t offScene, uint8_t onScene);

// keyMode as read. Devices with a version word above 12 use the bit layout
// (a scene above 6 reads as 0, "Null"); older ones keep only the start index in
// the whole byte and no scenes.
struct KeyModeFields {
  uint8_t startIndex = 0;
  std::optional<uint8_t> onScene;
  std::optional<uint8_t> offScene;
};
KeyModeFields DecodeKeyMode(uint8_t keyMode, uint16_t versionRaw);

// Write payload: entry count (3), then the record.
std::array<uint8_t, 1 + sizeof(MySwitchSetting)> SwitchWritePayload(const MySwitchSetting& record);

// Checks a read answer (5..1, 0 = good; 1 when the entry count is not 3); on 0
// the record is copied into *record.
int CheckSwitchAnswer(const Reply& reply, MySwitchSetting* record);

}  // namespace config
}  // namespace dalvo
