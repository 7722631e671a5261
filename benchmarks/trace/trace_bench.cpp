// What the frame trace costs: a settings read (request and answer) against the
// emulated device in this process, with the trace off and with it writing to a
// file. Off, the exchange pays one relaxed atomic load per frame.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "common/pacing.h"
#include "device/device_link.h"
#include "device/frame.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

namespace {

using namespace dalvo;

void ReadSerial(benchmark::State& state, bool traceOn) {
  auto device = std::make_shared<vdev::VirtualDevice>();
  device->SetHistoryLimit(0);   // the device keeps nothing for tests
  Pacing pacing(1.0);
  DeviceLink link(vdev::MakeInProcessTransport(device), pacing);
  if (!link.FindDevice().opened) {
    state.SkipWithError("device not found");
    return;
  }
  QTemporaryDir dir;
  if (traceOn && !link.StartTrace(QDir(dir.path()).filePath("trace.txt"), nullptr)) {
    state.SkipWithError("trace file");
    return;
  }
  for (auto _ : state) {
    const Reply reply = link.Request(CMD_READ_SERIAL, {}, 1);
    if (!reply.valid()) {
      state.SkipWithError("no valid answer");
      break;
    }
    benchmark::DoNotOptimize(reply.report);
  }
  link.StopTrace();
}

void BM_ReadSerialTraceOff(benchmark::State& state) { ReadSerial(state, false); }
void BM_ReadSerialTraceOn(benchmark::State& state) { ReadSerial(state, true); }
BENCHMARK(BM_ReadSerialTraceOff);
BENCHMARK(BM_ReadSerialTraceOn);

}  // namespace

BENCHMARK_MAIN();
