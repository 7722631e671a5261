// The frame check and checksum on arbitrary reports: the check agrees with the
// device's own CRC, a frame built from the input passes it, and any one damaged
// byte of a good frame fails it.
#include <cstring>

#include "device/device_link.h"
#include "device/frame.h"
#include "fuzz_support.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  Report report{};
  in.Bytes(report.data(), report.size());

  // The tool's and the device's checksum are two separate implementations.
  const size_t covered = std::min<size_t>(in.left(), 4096);
  const uint8_t* rest = data + (size - in.left());
  FUZZ_CHECK(Crc16Modbus(rest, covered) == vdev::DeviceCrc16(rest, covered));

  // The check of a received report, as the device computes the checksum.
  const uint8_t* frame = report.data() + 1;
  const uint8_t length = frame[1];
  const bool expected = length <= kMaxPayload &&
                        vdev::DeviceCrc16(frame, length + 2u) == (frame[62] << 8 | frame[63]);
  FUZZ_CHECK(FrameChecksumOk(report) == expected);

  // The reply rules: valid only for a complete report with both checks passed,
  // and the error number names the first failed check.
  Reply reply;
  reply.report = report;
  reply.transferred = rest == data + size ? 0 : rest[0] % (kReportSize + 1);
  reply.checksumOk = FrameChecksumOk(report);
  reply.codeOk = frame[0] >= 0x80;
  const int error = reply.ReadError();
  FUZZ_CHECK((error == 0) == reply.valid());
  FUZZ_CHECK(error == (reply.transferred != kReportSize ? 5 : !reply.checksumOk ? 4 : !reply.codeOk ? 3 : 0));
  FUZZ_CHECK(CommandName(frame[0]) != nullptr);

  // A frame built from the report's own bytes passes; one changed byte fails.
  const uint8_t buildLength = length % (kMaxPayload + 1);
  Report built{};
  built.fill(0xEE);
  const uint16_t crc = BuildFrameInto(built, frame[0], buildLength, frame + 2);
  FUZZ_CHECK(built[0] == 0 && built[1] == frame[0] && built[2] == buildLength);
  FUZZ_CHECK(std::memcmp(built.data() + 3, frame + 2, buildLength) == 0);
  FUZZ_CHECK(crc == (built[63] << 8 | built[64]));
  FUZZ_CHECK(FrameChecksumOk(built));
  // A byte the checksum covers other than the length byte (a changed length
  // moves the checksum's span, where a match is merely unlikely).
  const size_t k = frame[2] % (buildLength + 1u);
  const size_t at = 1 + (k == 0 ? 0 : k + 1);
  Report damaged = built;
  damaged[at] ^= static_cast<uint8_t>(frame[3] | 1);
  FUZZ_CHECK(!FrameChecksumOk(damaged));
  return 0;
}
