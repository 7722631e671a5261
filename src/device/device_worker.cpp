#include "device/device_worker.h"

#include <chrono>

#include "common/pacing.h"
#include "device/device_link.h"

namespace dalvo {

namespace {
// Pauses of the loop (ms, scaled by the pacing).
constexpr int kPauseIdle = 10;
constexpr int kPauseNoDevice = 30;
}  // namespace

DeviceWorker::DeviceWorker(DeviceLink& link, Pacing& pacing) : link_(link), pacing_(pacing) {}

DeviceWorker::~DeviceWorker() { Stop(); }

void DeviceWorker::SetJob(uint8_t runState, Job job) {
  std::lock_guard lock(mu_);
  jobs_[runState] = std::move(job);
}

void DeviceWorker::Start() {
  std::lock_guard lock(mu_);
  if (started_) return;   // started once, never restarted
  started_ = true;
  stop_.store(false);
  thread_ = std::thread([this] { Loop(); });
}

void DeviceWorker::Stop() {
  {
    std::lock_guard lock(mu_);
    stop_.store(true);
    wakeCount_.fetch_add(1);
  }
  cv_.notify_all();
  // End every wait a job may be in: the pacing pauses and a pending read.
  pacing_.Interrupt();
  link_.transport().Wake();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void DeviceWorker::SetRunState(uint8_t state) {
  {
    std::lock_guard lock(mu_);
    runState_.store(state);
    wakeCount_.fetch_add(1);
  }
  cv_.notify_all();
}

bool DeviceWorker::CompareAndSetRunState(uint8_t expected, uint8_t next) {
  bool done = false;
  {
    std::lock_guard lock(mu_);
    done = runState_.compare_exchange_strong(expected, next);
    if (done) wakeCount_.fetch_add(1);
  }
  if (done) cv_.notify_all();
  return done;
}

void DeviceWorker::Wake() {
  {
    std::lock_guard lock(mu_);
    wakeCount_.fetch_add(1);
  }
  cv_.notify_all();
}

bool DeviceWorker::JobMayContinue(uint8_t state) const {
  return !stop_.load() && link_.deviceOpen() && runState_.load() == state;
}

bool DeviceWorker::Pause(int ms) {
  const int scaled = pacing_.Scaled(ms);
  std::unique_lock lock(mu_);
  if (scaled > 0) {
    cv_.wait_for(lock, std::chrono::milliseconds(scaled), [this] { return stop_.load(); });
  }
  return !stop_.load();
}

bool DeviceWorker::PauseWhile(uint8_t state, int ms) {
  const int scaled = pacing_.Scaled(ms);
  std::unique_lock lock(mu_);
  auto leave = [&] { return stop_.load() || runState_.load() != state; };
  if (scaled > 0) cv_.wait_for(lock, std::chrono::milliseconds(scaled), leave);
  return !leave();
}

void DeviceWorker::WaitForWake(uint64_t seenGeneration, int ms) {
  std::unique_lock lock(mu_);
  auto woken = [&] { return stop_.load() || wakeCount_.load() != seenGeneration; };
  if (ms < 0) {
    cv_.wait(lock, woken);
  } else {
    const int scaled = pacing_.Scaled(ms);
    if (scaled > 0) cv_.wait_for(lock, std::chrono::milliseconds(scaled), woken);
  }
}

void DeviceWorker::Loop() {
  while (!stop_.load()) {
    // Taken before the run state is read: a write after this point ends the
    // following wait at once, so no request is missed.
    const uint64_t generation = wakeCount_.load();
    if (!link_.deviceOpen() && runState_.load() != kRunEachRestore) {
      // Nothing is sent without a device (the restore of each converter
      // plugged in opens the converters itself). Idle, the worker sleeps until woken;
      // a pending job is looked at again every 30 ms (and at once when the
      // window wakes the worker after finding the device).
      WaitForWake(generation, runState_.load() == kRunIdle ? -1 : kPauseNoDevice);
      continue;
    }
    const uint8_t state = runState_.load();
    const int pause = RunPass(state);
    passCount_.fetch_add(1);
    if (stop_.load()) break;
    if (state == kRunIdle || pause == kPauseUntilWoken) {
      // Idle: no traffic and no polling; the next run-state write wakes us.
      WaitForWake(generation, -1);
    } else if (pause > 0) {
      Pause(pause);
    }
  }
}

int DeviceWorker::RunPass(uint8_t state) {
  if (state == kRunIdle) return kPauseIdle;
  if (state == kRunUpgrade) return HandOver();

  Job job;
  {
    std::lock_guard lock(mu_);
    auto it = jobs_.find(state);
    if (it != jobs_.end()) job = it->second;
  }
  const int jobPause = job ? job() : kPauseDefault;
  auto pauseOr = [jobPause](int usual) { return jobPause == kPauseDefault ? usual : jobPause; };

  switch (state) {
    case kRunBackup:
    case kRunRestore:
    case kRunEachRestore:
      // These jobs return the run state to idle themselves, before they report,
      // so that what the window does next finds the worker idle.
      return pauseOr(kPauseIdle);
    case kRunBurnList:
    case kRunReadList:
    case kRunSendLine:
      // One-off jobs: back to idle, but only when nobody changed the run state
      // meanwhile (a reset, or a new request).
      CompareAndSetRunState(state, kRunIdle);
      return pauseOr(kPauseIdle);
    case kRunLiveOutput:
      // The live-output job says its pause (3, 20, or none); without a job
      // there is nothing to send until something changes.
      return job ? pauseOr(0) : kPauseUntilWoken;
    case kRunFillAll:
      CompareAndSetRunState(state, kRunLiveOutput);
      return pauseOr(0);
    case kRunReceive:
      return job ? pauseOr(kPauseIdle) : kPauseUntilWoken;
    case kRunDebugBytes:
    case kRunQueuedFrame:
      CompareAndSetRunState(state, (dmxReceive.load() & 1u) ? kRunReceive : kRunLiveOutput);
      return pauseOr(kPauseIdle);
    default:
      // No other value is ever set; idle through it.
      return kPauseUntilWoken;
  }
}

int DeviceWorker::HandOver() {
  if (mcuMode.load() == MCU_MODE_IAP) {
    // The device runs its loader: the transfer itself (RunUpgrade).
    Job runUpgrade;
    {
      std::lock_guard lock(mu_);
      auto it = jobs_.find(kRunUpgrade);
      if (it != jobs_.end()) runUpgrade = it->second;
    }
    if (runUpgrade) runUpgrade();
    CompareAndSetRunState(kRunUpgrade, kRunIdle);
    return kPauseIdle;
  }

  // Ask for the running mode; two read attempts, given up when the request is
  // withdrawn.
  const Reply reply = link_.Request(CMD_READ_MODE, {}, 2, [this] { return JobMayContinue(kRunUpgrade); });
  if (reply.valid()) {
    if (reply.status() == MCU_MODE_IAP) {
      mcuMode.store(MCU_MODE_IAP);   // the next pass runs the transfer
    } else if (reply.status() == MCU_MODE_APP) {
      link_.Send(CMD_ENTER_IAP, {});
      mcuMode.store(MCU_MODE_APP);
      Pause(10);
    }
  }
  return kPauseIdle;
}

}  // namespace dalvo
