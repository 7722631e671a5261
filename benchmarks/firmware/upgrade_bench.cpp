// Runs the real upgrade job on the real worker at the program's own pace
// against an in-process virtual device that answers at once and starts in its
// loader, and prints the time next to the sum of the pauses the protocol itself
// prescribes. What is left over is the tool's own cost per packet.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/pacing.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "firmware/firmware_image.h"
#include "firmware/upgrade_job.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  constexpr uint32_t kSize = 65536;

  // The pauses of one transfer: one pass of the hand-over, one pass per packet
  // (start, three header pieces, the data packets), and the fixed waits: after
  // the accepted start, after the ready report, before the final check, and
  // the two after it.
  const int packets = UpgradeJob::PacketCount(kSize);
  const double pausesMs = 10.0 * (1 + 1 + packets) + 1000 + 2000 + 500 + 1000 + 500;

  std::vector<uint8_t> image(kSize);
  for (uint32_t i = 0; i < kSize; ++i) image[i] = static_cast<uint8_t>(i * 37);

  for (int run = 0; run < runs; ++run) {
    vdev::Identity id;
    id.product = "Lum-Ser";
    vdev::Timing timing;
    timing.loaderReadyMs = 0;
    timing.verifyMs = 0;
    timing.appStartDelayMs = 600000;   // no restart during the measurement
    auto device = std::make_shared<vdev::VirtualDevice>(id, timing);
    device->SetMode(vdev::kModeLoader);
    Pacing pacing(1.0);
    DeviceLink link(vdev::MakeInProcessTransport(device), pacing);
    if (!link.FindDevice().opened) {
      std::fprintf(stderr, "virtual device not found\n");
      return 1;
    }
    DeviceWorker worker(link, pacing);
    UpgradeJob job(link, worker, {});
    worker.SetJob(kRunUpgrade, [&] { return job.RunUpgrade(); });
    worker.Start();
    job.SetImage(image, FirmwareNameBytes(QStringLiteral("Lum-Ser.kro")));

    worker.mcuMode = MCU_MODE_APP;
    worker.upgradeStep = kUpgradeStart;
    const auto t0 = Clock::now();
    worker.SetRunState(kRunUpgrade);
    while (worker.runState() != kRunIdle) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    worker.Stop();

    const bool good = device->upgradeImage() == image;
    std::printf("run %d: 64 KiB upgrade %.0f ms, protocol pauses %.0f ms, overhead %.1f %% (%.3f ms per packet), image %s\n",
                run + 1, ms, pausesMs, 100.0 * (ms - pausesMs) / pausesMs, (ms - pausesMs) / (packets + 1),
                good ? "verified" : "WRONG");
    if (!good) return 1;
  }
  return 0;
}
