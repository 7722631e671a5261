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

  // Drained after every report, or only at the end (a tool that does not read):
  // the device then holds no more than its backlog.
  // Each report is sent `repeats` times, so that short inputs can fill it.
  const bool drainAtEnd = control & 0x80;
  const int repeats = 1 + in.Byte() % 8;

  size_t reports = 0;
  std::array<bool, 256> sent{};   // command codes the device was given
  auto drain = [&] {
    size_t taken = 0;
    while (const auto answer = device.TakeAnswer(Clock::now())) {
      ++taken;
      FUZZ_CHECK(answer->size() <= static_cast<size_t>(kReportSize));
      if (answer->size() < static_cast<size_t>(kReportSize)) continue;
      Report r;
      std::memcpy(r.data(), answer->data(), kReportSize);
      const bool good = r[0] == 0 && sent[static_cast<uint8_t>(r[1] - 0x80)] && FrameChecksumOk(r);
      if (!good) {
        const QByteArray bytes(reinterpret_cast<const char*>(r.data()), kReportSize);
        std::fprintf(stderr, "answer: %s\n", bytes.toHex(' ').constData());
      }
      FUZZ_CHECK(good);
    }
    FUZZ_CHECK(taken <= kMaxBacklog);
  };
  while (in.left() > 0) {
    Report report{};
    in.Bytes(report.data() + 1, kFrameSize);
    if (fixChecksums) fuzz::SetChecksum(report);   // to reach the commands
    sent[report[1]] = true;
    for (int i = 0; i < repeats; ++i) {
      device.HandleReport(report.data());
      ++reports;
      if (!drainAtEnd) drain();
    }
  }
  drain();
  FUZZ_CHECK(device.received().size() <= reports);
  return 0;
}
