#pragma once
// The device worker: one background thread that runs the long and repeating
// device jobs. The window chooses the job by writing the run state; the worker
// sleeps on a condition variable and is woken whenever the run state is written.
//
// Run states: 0 idle, 1 upgrade (hand-over, then the transfer), 2 burn the command
// list, 3 read the command list back, 5 live DMX output, 6 set all DMX channels,
// 7 DMX receive monitoring, 8 send the debug bytes, 10 send the queued frame,
// 11 back up the whole device, 12 restore it, 13 restore each converter
// plugged in, 14 send a command line's commands now.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace dalvo {

class DeviceLink;
class Pacing;

enum RunState : uint8_t {
  kRunIdle = 0,
  kRunUpgrade = 1,
  kRunBurnList = 2,
  kRunReadList = 3,
  kRunLiveOutput = 5,
  kRunFillAll = 6,
  kRunReceive = 7,
  kRunDebugBytes = 8,
  kRunQueuedFrame = 10,
  kRunBackup = 11,     // read the whole device (backup); the job returns to 0 itself
  kRunRestore = 12,    // write the whole device and read it back (restore); likewise
  kRunEachRestore = 13,   // restore each converter plugged in, until stopped; likewise
  kRunSendLine = 14,      // send a command line's commands out of the serial port now
};

constexpr uint8_t MCU_MODE_IAP = 0x0F;
constexpr uint8_t MCU_MODE_APP = 0x10;

class DeviceWorker {
 public:
  // A job runs on the worker thread. It returns the pause in ms the worker
  // makes after it (kPauseDefault: the run state's usual pause;
  // kPauseUntilWoken: sleep until the run state is written or Wake() is called,
  // e.g. live output with nothing pending).
  using Job = std::function<int()>;
  static constexpr int kPauseDefault = -1;
  static constexpr int kPauseUntilWoken = -2;

  DeviceWorker(DeviceLink& link, Pacing& pacing);
  ~DeviceWorker();   // stops and joins

  // Installs the job of a run state (before Start). Subsystems add their jobs.
  // The job of kRunUpgrade is the transfer (RunUpgrade): the worker's own
  // hand-over asks the device into its loader and runs that job once the
  // device reports the loader (mcuMode 0x0F); the run state then goes to 0.
  void SetJob(uint8_t runState, Job job);

  void Start();
  // Sets the stop flag, wakes the worker and every pause, joins the thread.
  void Stop();
  bool stopRequested() const { return stop_.load(); }

  uint8_t runState() const { return runState_.load(); }
  // Writes the run state and wakes the worker.
  void SetRunState(uint8_t state);
  // Writes `next` only when the run state still holds `expected`; wakes the worker.
  bool CompareAndSetRunState(uint8_t expected, uint8_t next);
  // Wakes the worker without changing the run state (e.g. a DMX change is queued).
  void Wake();

  // True while a job of run state `state` should go on: no stop, device open,
  // run state unchanged.
  bool JobMayContinue(uint8_t state) const;

  // Pauses ms (scaled) on the worker; ends early (false) when the worker is
  // stopped. Jobs use it for their pacing waits.
  bool Pause(int ms);
  // Like Pause, but also ends early (false) as soon as the run state is no
  // longer `state` (a reset or a new request cuts the wait short).
  bool PauseWhile(uint8_t state, int ms);

  // Passes the worker has made (for tests and benchmarks).
  uint64_t passCount() const { return passCount_.load(); }

  // Upgrade hand-over state.
  std::atomic<uint8_t> mcuMode{MCU_MODE_APP};
  std::atomic<uint8_t> upgradeStep{0};
  // Bit 0 set: the test window watches received DMX (return state 7 after the
  // one-off jobs), else live output (5).
  std::atomic<uint8_t> dmxReceive{0};

 private:
  void Loop();
  int RunPass(uint8_t state);   // returns the pause after the pass
  int HandOver();
  // Sleeps until woken (generation changed) or stopped, or at most ms when ms >= 0.
  void WaitForWake(uint64_t seenGeneration, int ms);
  // After a one-off job: writes `next` only when the run state still holds `job`.
  void Return(uint8_t job, uint8_t next) { CompareAndSetRunState(job, next); }

  DeviceLink& link_;
  Pacing& pacing_;
  std::map<uint8_t, Job> jobs_;
  std::atomic<uint8_t> runState_{0};
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> wakeCount_{0};   // written under mu_, so no wake is lost
  std::atomic<uint64_t> passCount_{0};
  bool started_ = false;
  std::mutex mu_;
  std::condition_variable cv_;
  std::thread thread_;
};

}  // namespace dalvo
