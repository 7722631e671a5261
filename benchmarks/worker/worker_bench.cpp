// Timing program for the device worker:
//  1. wake latency: from a run-state write to the first frame the job writes
//     (the worker asleep in idle before each request);
//  2. stop latency: from Stop() to the joined thread while a job waits for an
//     answer that never comes (what closing the window costs);
//  3. idle CPU of the real dalvo-config over 10 s with a virtual device attached.
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/pacing.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "support/bench_support.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;
using Clock = std::chrono::steady_clock;

namespace {

using bench::Percentile;
using bench::StampingTransport;

void WakeLatency() {
  auto device = std::make_shared<vdev::VirtualDevice>();
  auto stamping = std::make_unique<StampingTransport>(vdev::MakeInProcessTransport(device));
  StampingTransport* t = stamping.get();
  Pacing pacing(1.0);
  DeviceLink link(std::move(stamping), pacing);
  link.FindDevice();
  DeviceWorker worker(link, pacing);
  worker.SetJob(kRunBurnList, [&] {
    link.Send(CMD_DMX_FILL, std::vector<uint8_t>{0});
    return DeviceWorker::kPauseDefault;
  });
  worker.Start();
  std::vector<double> us;
  for (int i = 0; i < 2000; ++i) {
    // Idle and asleep: the previous request is done and its pause is over.
    while (worker.runState() != kRunIdle) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(12));
    const Clock::rep before = t->lastWrite.load();
    const auto t0 = Clock::now();
    worker.SetRunState(kRunBurnList);
    while (t->lastWrite.load() == before) std::this_thread::yield();
    const Clock::time_point t1{Clock::duration{t->lastWrite.load()}};
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  worker.Stop();
  std::printf("wake latency (run-state write -> first frame written), %zu samples: median %.1f us, p99 %.1f us, max %.1f us\n",
              us.size(), Percentile(us, 0.5), Percentile(us, 0.99), *std::max_element(us.begin(), us.end()));
}

void StopLatency() {
  std::vector<double> ms;
  for (int i = 0; i < 20; ++i) {
    auto device = std::make_shared<vdev::VirtualDevice>();
    device->DropNext(1000000);   // the device never answers
    Pacing pacing(1.0);
    DeviceLink link(vdev::MakeInProcessTransport(device), pacing);
    link.FindDevice();
    DeviceWorker worker(link, pacing);
    std::atomic<bool> inJob{false};
    worker.SetJob(kRunReadList, [&] {
      inJob = true;
      // Up to 200 attempts of 100 ms, as the longest waits of the jobs.
      while (worker.JobMayContinue(kRunReadList)) {
        link.Request(CMD_LIST_READ, std::vector<uint8_t>{0}, 200, [&] { return worker.JobMayContinue(kRunReadList); });
        pacing.Pause(1000);
      }
      return DeviceWorker::kPauseDefault;
    });
    worker.Start();
    worker.SetRunState(kRunReadList);
    while (!inJob) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(37 + 13 * i));   // somewhere inside the waits
    const auto t0 = Clock::now();
    worker.Stop();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::printf("stop latency during a job waiting for an answer, %zu samples: median %.2f ms, max %.2f ms\n", ms.size(),
              Percentile(ms, 0.5), *std::max_element(ms.begin(), ms.end()));
}

// utime + stime of a process, in clock ticks.
long long CpuTicks(qint64 pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(f, line);
  const auto close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; rest >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) {
      stime = std::stoll(field);
      break;
    }
  }
  return utime + stime;
}

void IdleCpu() {
  QProcess device;
  device.start(QStringLiteral(DALVO_VIRTUAL_DEVICE), {"--listen", "127.0.0.1:0"});
  if (!device.waitForStarted(10000) || !device.waitForReadyRead(10000)) {
    std::printf("idle CPU: the device program did not start\n");
    return;
  }
  const QString first = QString::fromLocal8Bit(device.readLine()).trimmed();
  const QString port = first.section(':', -1);
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral(DALVO_CONFIG), {"--device", "tcp:127.0.0.1:" + port});
  if (!tool.waitForStarted(10000)) {
    std::printf("idle CPU: dalvo-config did not start\n");
    return;
  }
  std::this_thread::sleep_for(std::chrono::seconds(3));   // start-up and its settings read
  const long long a = CpuTicks(tool.processId());
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const long long b = CpuTicks(tool.processId());
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::printf("idle CPU of dalvo-config with a device attached over %.1f s: %.2f s CPU (%.3f %% of one core)%s\n", secs,
              static_cast<double>(b - a) / ticks, 100.0 * static_cast<double>(b - a) / ticks / secs,
              tool.state() == QProcess::Running ? "" : " (the tool was not running!)");
  tool.kill();
  tool.waitForFinished(5000);
  device.kill();
  device.waitForFinished(5000);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  WakeLatency();
  StopLatency();
  IdleCpu();
  return 0;
}
