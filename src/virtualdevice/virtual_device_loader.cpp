// The upgrade loader: the start packet, the header and the data packets, the
// check of the whole image and the restart into the new application.
#include <QByteArray>
#include <cstring>

#include "virtualdevice/virtual_device.h"

namespace dalvo::vdev {

namespace {

// Serves commands while the device runs its loader: mode, id and restart requests, plus an upgrade
// in three phases. A start packet checks the name and size and resets upgrade_ with an image
// filled with 0xFF. Header pieces fill its first 128 bytes, then a delayed ready report follows.
// Data packets fill the rest in sequence order; the last one brings a delayed verification report
// and, when good, a restart into the application. The failVerify_ and rewind_ flags each act once.
constexpr uint32_t kMaxImageSize = 1024 * 1024;
constexpr uint32_t kHeaderSize = 128;

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool VirtualDevice::FirmwareNameFits(const QByteArray& name, const QString& model) {
  const QByteArray m = model.toLatin1();
  // For model "Lum-Ser" (7 bytes) a name needs at least 11 bytes, which also keeps name[m.size()]
  // and right(4) in range; "lum-ser.kro" fits, while "Lum-Serx.kro" fails on the 'x'. An empty
  // model fits nothing.
  if (m.isEmpty() || name.size() < m.size() + 4) return false;
  for (int i = 0; i < m.size(); ++i) {
    if (AsciiLower(name[i]) != AsciiLower(m[i])) return false;
  }
  if (IsAsciiAlnum(name[m.size()])) return false;
  const QByteArray ext = name.right(4);
  return AsciiLower(ext[0]) == '.' && AsciiLower(ext[1]) == 'k' && AsciiLower(ext[2]) == 'r' &&
         AsciiLower(ext[3]) == 'o';
}

void VirtualDevice::HandleLoader(uint8_t code, uint8_t length, const uint8_t* payload) {
  const uint8_t rc = ResponseCode(code);
  switch (code) {
    case CMD_READ_MODE:
      if (length != 0) {
        Respond(rc, {kStatusBadLength});
        return;
      }
      Respond(rc, {mode_});
      return;
    case CMD_READ_ID:
      if (length != 0) {
        Respond(rc, {kStatusBadLength});
        return;
      }
      RespondBytes(rc, std::vector<uint8_t>(identity_.mcuId.begin(), identity_.mcuId.end()));
      return;
    case CMD_RESTART:
      if (length != 0) {
        Respond(rc, {kStatusBadLength});
        return;
      }
      Respond(rc, {kStatusOk});
      // The OK answer is queued before the restart is scheduled, so the tool has it before the
      // device leaves the bus.
      ScheduleRestart(timing_.restartDelayMs, kModeApplication);
      return;
    case CMD_UPGRADE_START: {
      // Size (4 bytes, little-endian), then the file name and its NUL.
      if (length < 6 || payload[length - 1] != 0) {
        Respond(rc, {kStatusBadLength});
        return;
      }
      // Little-endian: the bytes E8 03 00 00 give 1000. The cast keeps the 24-bit shift out of
      // int's sign bit.
      const uint32_t size = payload[0] | payload[1] << 8 | payload[2] << 16 |
                            static_cast<uint32_t>(payload[3]) << 24;
      // Read up to the first NUL; the check above guarantees one inside the payload.
      const QByteArray name(reinterpret_cast<const char*>(payload + 4));
      if (!FirmwareNameFits(name, identity_.product)) {
        Respond(rc, {kStatusNameMismatch});
        return;
      }
      // The name is checked first, so a wrong name with a bad size answers kStatusNameMismatch. A
      // size of at least 129 leaves at least one data byte.
      if (size <= kHeaderSize || size > kMaxImageSize) {
        Respond(rc, {kStatusBadLength});
        return;
      }
      // A new start discards any transfer in progress; the offset begins at 128, behind the
      // header.
      upgrade_ = UpgradeState{};
      upgrade_.started = true;
      upgrade_.size = size;
      upgrade_.name = name;
      upgrade_.image.assign(size, 0xFF);
      Respond(rc, {kStatusOk});
      return;
    }
    case CMD_UPGRADE_HEADER:
      if (!upgrade_.started || upgrade_.ready) {
        Respond(rc, {kStatusOutOfOrder});
        return;
      }
      // Pieces of any length from 1 must add up to exactly 128; a piece that would pass 128 is
      // refused whole.
      if (length < 1 || upgrade_.headerReceived + length > kHeaderSize) {
        Respond(rc, {kStatusBadLength});
        return;
      }
      std::memcpy(upgrade_.image.data() + upgrade_.headerReceived, payload, length);
      upgrade_.headerReceived += length;
      Respond(rc, {kStatusOk});
      if (upgrade_.headerReceived == kHeaderSize) {
        // The loader erases the application area, then reports that it is ready.
        upgrade_.ready = true;
        RespondBytes(rc, {kStatusReady}, timing_.loaderReadyMs);
      }
      return;
    case CMD_UPGRADE_DATA:
      HandleUpgradeData(length, payload);
      return;
    default:
      Respond(rc, {kStatusUnknown});
      return;
  }
}

void VirtualDevice::HandleUpgradeData(uint8_t length, const uint8_t* payload) {
  const uint8_t rc = ResponseCode(CMD_UPGRADE_DATA);
  const auto seqHi = static_cast<uint8_t>(upgrade_.nextSeq >> 8);
  const auto seqLo = static_cast<uint8_t>(upgrade_.nextSeq & 0xFF);
  if (!upgrade_.ready) {
    Respond(rc, {kStatusOutOfOrder, seqHi, seqLo});
    return;
  }
  if (length < 3) {
    Respond(rc, {kStatusBadLength, seqHi, seqLo});
    return;
  }
  // Big-endian, unlike the size field; k is the number of data bytes behind the sequence number.
  const uint16_t seq = static_cast<uint16_t>(payload[0] << 8 | payload[1]);
  const uint32_t k = length - 2u;
  // Out of order (or past the announced size): tell the tool where to go on.
  auto packetError = [&] {
    const auto hi = static_cast<uint8_t>(upgrade_.nextSeq >> 8);
    const auto lo = static_cast<uint8_t>(upgrade_.nextSeq & 0xFF);
    const uint32_t off = upgrade_.offset;
    if (packetErrorOffset_)
      Respond(rc, {kStatusPacketError, hi, lo, static_cast<uint8_t>(off >> 24), static_cast<uint8_t>(off >> 16),
                  static_cast<uint8_t>(off >> 8), static_cast<uint8_t>(off)});
    else
      Respond(rc, {kStatusPacketError, hi, lo});
  };
  // The incoming packet is not written. After two 56-byte packets (offset 240, nextSeq 2) the
  // error carries sequence 1 and offset 184. Zeroing lastLength keeps a second rewind, or a repeat
  // ack, from applying until another packet is accepted.
  if (rewind_ && upgrade_.nextSeq > 0 && upgrade_.lastLength > 0) {
    rewind_ = false;
    upgrade_.offset -= upgrade_.lastLength;
    --upgrade_.nextSeq;
    upgrade_.lastLength = 0;
    packetError();
    return;
  }
  // Answered as accepted, with nothing written and no state changed.
  if (ackRepeatedPacket_ && upgrade_.nextSeq > 0 && seq == upgrade_.nextSeq - 1 && k == upgrade_.lastLength) {
    Respond(rc, {kStatusOk, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq & 0xFF)});
    return;
  }
  // The last packet may be shorter, but none may go past the announced size.
  if (seq != upgrade_.nextSeq || upgrade_.offset + k > upgrade_.size) {
    packetError();
    return;
  }
  std::memcpy(upgrade_.image.data() + upgrade_.offset, payload + 2, k);
  upgrade_.offset += k;
  upgrade_.lastLength = k;
  ++upgrade_.nextSeq;
  Respond(rc, {kStatusOk, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq & 0xFF)});
  if (upgrade_.offset < upgrade_.size) return;

  // The whole image is in: check it, report, and start the new application.
  const bool good = !failVerify_;
  failVerify_ = false;
  // With the default timing, the report comes 100 ms and the restart 2600 ms after the last
  // packet, so the report always comes first.
  RespondBytes(rc, {good ? kStatusFinished : kStatusCheckFailed, static_cast<uint8_t>(seq >> 8),
                   static_cast<uint8_t>(seq & 0xFF)},
              timing_.verifyMs);
  if (good) {
    lastImage_ = upgrade_.image;
    lastImageName_ = upgrade_.name;
    ++upgradesCompleted_;
    ScheduleRestart(timing_.verifyMs + timing_.appStartDelayMs, kModeApplication);
  }
  // Cleared in both cases, so a failed image needs a new start packet; lastImage_ keeps only good
  // ones.
  upgrade_ = UpgradeState{};
}

}  // namespace dalvo::vdev
