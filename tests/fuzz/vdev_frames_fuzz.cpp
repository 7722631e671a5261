// The virtual device's frame handler: any sequence of reports is taken, and
// every answer it gives is a report of at most 65 bytes; a whole report carries
// the response code of a command it was given and a correct checksum (no faults
// are set here).
#include <cstring>

#include "device/frame.h"
#include "fuzz_support.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;
using namespace dalvo::vdev;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t control = in.Byte();
  // Restarts and the loader's delayed reports stay in the future: one input is
  // one deterministic run.
  Timing timing;
  timing.restartDelayMs = 600000;
  timing.loaderReadyMs = 600000;
  timing.verifyMs = 600000;
  VirtualDevice device(Identity{}, timing);
  if (control & 0x01) device.SetMode(kModeLoader);
  device.SetDmxReadCount(1 + (control >> 2) % 56);
  const bool fixChecksums = control & 0x02;

  size_t reports = 0;
  std::array<bool, 256> sent{};   // command codes the device was given
  while (in.left() > 0) {
    Report report{};
    in.Bytes(report.data() + 1, kFrameSize);
    if (fixChecksums) {
      // The checksum is set right, so the frames reach the commands behind it.
      const uint8_t length = report[2] % (kMaxPayload + 1);
      std::array<uint8_t, kMaxPayload> payload{};
      std::memcpy(payload.data(), report.data() + 3, length);
      BuildFrameInto(report, report[1], length, payload.data());
    }
    device.HandleReport(report.data());
    sent[report[1]] = true;
    ++reports;
    while (const auto answer = device.TakeAnswer(Clock::now())) {
      FUZZ_CHECK(answer->size() <= static_cast<size_t>(kReportSize));
      if (answer->size() == static_cast<size_t>(kReportSize)) {
        Report r;
        std::memcpy(r.data(), answer->data(), kReportSize);
        const bool good = r[0] == 0 && sent[static_cast<uint8_t>(r[1] - 0x80)] && FrameChecksumOk(r);
        if (!good) std::fprintf(stderr, "answer: %s\n", QByteArray(reinterpret_cast<const char*>(r.data()), kReportSize).toHex(' ').constData());
        FUZZ_CHECK(good);
      }
    }
  }
  FUZZ_CHECK(device.received().size() <= reports);
  return 0;
}
