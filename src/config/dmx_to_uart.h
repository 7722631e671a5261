#pragma once
// The DMX-to-UART byte stream: the 20-byte record the device keeps, its write
// payload and read check, the packet the device emits (with its check bytes) and
// the channel-range rules of the group's fields.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace dalvo {

struct Reply;

#pragma pack(push, 1)
struct MyDmxToUart {
  uint8_t headLength = 0;        // 0..8
  uint8_t head[10] = {};         // the first headLength bytes are the sync head
  uint16_t startChannel = 1;     // 1..512
  uint16_t totalChannels = 16;   // 1..512
  uint8_t checkMode = 1;         // CheckMode
  uint8_t startByte = 1;         // 1..8: first packet position covered by the check
  uint8_t sendMode = 0;          // 0 auto, 1 timer, 2 on DMX change
  uint16_t sendInterval = 30;    // ms
};
#pragma pack(pop)
static_assert(sizeof(MyDmxToUart) == 20);

namespace config {

constexpr uint8_t kDmxToUartRecordSize = 20;
constexpr int kMaxSyncHead = 8;      // bytes the device sends as a head
constexpr int kHeadField = 10;       // room for head bytes in the record
constexpr int kMaxInterval = 10000;

enum CheckMode : uint8_t {
  kNoCheck = 0,
  kNegativeSum8 = 1,   // "0-1ByteCheckSum": 0 - sum, 8 bits
  kSum8 = 2,           // "1ByteCheckSum"
  kSum16 = 3,          // "16Bits-CheckSum", high byte first
  kModbusCrc16 = 4,    // "Modbus-CRC16", low byte first
};

// Appends the check bytes of mode over packet positions startByte..end
// (positions count from 1). A start beyond the end covers nothing (sums 0,
// CRC 0xFFFF). An unknown mode appends nothing.
void AppendCheckBytes(std::vector<uint8_t>& packet, uint8_t mode, uint8_t startByte);

// The packet the device emits for record, with the channel values taken from
// the 512-channel image dmx (channel k at index k - 1): head, start channel and
// total (high byte first), the values, the check bytes. Channels past 512 are
// sent as 0.
template <class Image>
std::vector<uint8_t> BuildStreamPacket(const MyDmxToUart& record, const Image& dmx);

// Write payload: record size (20), then the record.
std::array<uint8_t, 1 + kDmxToUartRecordSize> DmxToUartWritePayload(const MyDmxToUart& record);

// Checks a read answer (5..1, 0 = good); on 0 the record is copied into *record.
int CheckDmxToUartAnswer(const Reply& reply, MyDmxToUart* record);

// Total-channels rule, at every change of the total field. startIndex is the
// start channel - 1; totalText the field's text. resetText: the field must be
// set to total ("%d").
struct ChannelRange {
  bool resetText = false;
  uint16_t total = 0;
  QString rangeText;   // "Ch%d-->Ch%d"
};
ChannelRange TotalChannelsRule(int startIndex, const QString& totalText);
// Start-channel rule, at every change of the start channel (a total of 0 is
// left alone here).
ChannelRange StartChannelRule(int startIndex, const QString& totalText);

QString ChannelRangeText(int first, int last);

// The first position in text of a character that is neither a blank nor a hex
// digit, -1 when there is none.
int FirstNonHexCharacter(const QString& text);

// True when the interval field's number (unsigned 16-bit, wrapping) is out of
// the 1..10000 ms range.
bool IntervalOutOfRange(const QString& text);

// ---------------------------------------------------------------------------
template <class Image>
std::vector<uint8_t> BuildStreamPacket(const MyDmxToUart& record, const Image& dmx) {
  std::vector<uint8_t> packet;
  const int headLength = record.headLength > kHeadField ? kHeadField : record.headLength;
  packet.insert(packet.end(), record.head, record.head + headLength);
  const uint16_t start = record.startChannel;
  const uint16_t total = record.totalChannels;
  packet.push_back(static_cast<uint8_t>(start >> 8));
  packet.push_back(static_cast<uint8_t>(start & 0xFF));
  packet.push_back(static_cast<uint8_t>(total >> 8));
  packet.push_back(static_cast<uint8_t>(total & 0xFF));
  for (int i = 0; i < total; ++i) {
    const int index = start - 1 + i;
    packet.push_back(index >= 0 && index < 512 ? static_cast<uint8_t>(dmx[index]) : 0);
  }
  AppendCheckBytes(packet, record.checkMode, record.startByte);
  return packet;
}

}  // namespace config
}  // namespace dalvo
