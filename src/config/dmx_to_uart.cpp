/*
 * Builds and checks the bytes of the DMX-to-UART group and applies the channel-range rules of its
 * fields. AppendCheckBytes computes the trailing sum or CRC of the stream packet. The write
 * payload and the read check move the packed 20-byte record to and from the device with memcpy.
 * The channel rules turn field text into a total that keeps the range within 512 channels.
 */
#include "config/dmx_to_uart.h"

#include <QCoreApplication>
#include <cstring>

#include "common/decimal_text.h"
#include "config/settings_common.h"
#include "device/device_link.h"
#include "device/frame.h"

namespace dalvo::config {

void AppendCheckBytes(std::vector<uint8_t>& packet, uint8_t mode, uint8_t startByte) {
  // startByte counts from 1, and 0 is taken as 1; for example, a 10-byte packet with startByte 3
  // covers 0-based bytes 2..9, which is 8 bytes.
  const std::size_t first = startByte == 0 ? 0 : startByte - 1u;
  const uint8_t* covered = packet.data() + (first < packet.size() ? first : packet.size());
  const std::size_t count = first < packet.size() ? packet.size() - first : 0;
  uint32_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += covered[i];
  switch (mode) {
    case kNegativeSum8:
      // The low byte of 0 - sum makes the covered bytes plus this byte add to 0 mod 256; a sum of
      // 0x1F4 gives 0x0C.
      packet.push_back(static_cast<uint8_t>(0u - sum));
      break;
    case kSum8:
      packet.push_back(static_cast<uint8_t>(sum));
      break;
    case kSum16:
      packet.push_back(static_cast<uint8_t>((sum >> 8) & 0xFF));
      packet.push_back(static_cast<uint8_t>(sum & 0xFF));
      break;
    case kModbusCrc16: {
      const uint16_t crc = count ? Crc16Modbus(covered, count) : 0xFFFF;
      packet.push_back(static_cast<uint8_t>(crc & 0xFF));
      packet.push_back(static_cast<uint8_t>(crc >> 8));
      break;
    }
    default:
      break;
  }
}

std::array<uint8_t, 1 + kDmxToUartRecordSize> DmxToUartWritePayload(const MyDmxToUart& record) {
  std::array<uint8_t, 1 + kDmxToUartRecordSize> payload{};
  payload[0] = kDmxToUartRecordSize;
  std::memcpy(payload.data() + 1, &record, kDmxToUartRecordSize);
  return payload;
}

int CheckDmxToUartAnswer(const Reply& reply, MyDmxToUart* record) {
  const int error = CheckSettingsAnswer(reply, kDmxToUartRecordSize);
  if (error == 0) std::memcpy(record, reply.payload() + 2, kDmxToUartRecordSize);
  return error;
}

QString ChannelRangeText(int first, int last) {
  return QCoreApplication::translate("ByteStream", "Ch%1-->Ch%2").arg(first).arg(last);
}

ChannelRange TotalChannelsRule(int startIndex, const QString& totalText) {
  ChannelRange r;
  int c = ParseDecimalU16(totalText);
  // A zero total becomes 1 and the field is rewritten; this includes 65536, which wraps to 0.
  if (c == 0) {
    c = 1;
    r.resetText = true;
  } else if (startIndex + c > 512) {
    c = 512 - startIndex;
    r.resetText = true;
  }
  r.total = static_cast<uint16_t>(c);
  r.rangeText = ChannelRangeText(startIndex + 1, startIndex + c);
  return r;
}

ChannelRange StartChannelRule(int startIndex, const QString& totalText) {
  ChannelRange r;
  int c = ParseDecimalU16(totalText);
  if (startIndex + c > 512) {
    c = 512 - startIndex;
    r.resetText = true;
  }
  r.total = static_cast<uint16_t>(c);
  r.rangeText = ChannelRangeText(startIndex + 1, startIndex + c);
  return r;
}

int FirstNonHexCharacter(const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    if (!hex && c != u' ') return i;
  }
  return -1;
}

bool IntervalOutOfRange(const QString& text) {
  const uint16_t ms = ParseDecimalU16(text);
  // The number wraps before the check, so 65546 reads as 10 and counts as in range.
  return ms == 0 || ms > kMaxInterval;
}

}  // namespace dalvo::config
