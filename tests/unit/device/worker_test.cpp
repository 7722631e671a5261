#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "common/pacing.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "scripted_transport.h"

namespace dalvo {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::FamilyInterface;
using test::Message;
using test::ScriptedTransport;

// Waits for a condition with a generous deadline.
template <class F>
bool WaitFor(F cond, std::chrono::milliseconds deadline = 10s) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

struct WorkerFixture : ::testing::Test {
  Pacing pacing{0.05};
  ScriptedTransport* transport = nullptr;
  std::unique_ptr<DeviceLink> link;
  std::unique_ptr<DeviceWorker> worker;

  void SetUp() override {
    auto t = std::make_unique<ScriptedTransport>();
    transport = t.get();
    transport->SetInterfaces({FamilyInterface("p1", "Lum-Ser")});
    link = std::make_unique<DeviceLink>(std::move(t), pacing);
    worker = std::make_unique<DeviceWorker>(*link, pacing);
  }
  void TearDown() override { worker->Stop(); }
  // The pass in flight has ended and an idle pass followed (the worker is
  // woken for it): whatever runs after this point sees the run state as now.
  bool IdlePassesFollow() {
    const uint64_t before = worker->passCount();
    return WaitFor([&] {
      worker->Wake();
      return worker->passCount() >= before + 2;
    });
  }
};

TEST_F(WorkerFixture, WithoutDeviceNothingIsSentAndAPendingJobStartsOnceOpen) {
  std::atomic<int> burns{0};
  worker->SetJob(kRunBurnList, [&] {
    link->Send(CMD_LIST_BEGIN, {});
    ++burns;
    return DeviceWorker::kPauseDefault;
  });
  worker->Start();
  worker->SetRunState(kRunBurnList);
  // The worker keeps pausing while the device is away: the request stays.
  ASSERT_TRUE(WaitFor([&] { return worker->runState() == kRunBurnList; }));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(burns.load(), 0);
  EXPECT_EQ(worker->runState(), kRunBurnList);

  ASSERT_TRUE(link->FindDevice().opened);
  worker->Wake();
  ASSERT_TRUE(WaitFor([&] { return worker->runState() == kRunIdle; }));
  EXPECT_EQ(burns.load(), 1);
  EXPECT_EQ(transport->writtenCodes(), std::vector<uint8_t>{CMD_LIST_BEGIN});
}

TEST_F(WorkerFixture, IdleWorkerMakesNoPassesAndNoTraffic) {
  ASSERT_TRUE(link->FindDevice().opened);
  worker->Start();
  ASSERT_TRUE(WaitFor([&] { return worker->passCount() >= 1; }));
  const uint64_t passes = worker->passCount();
  std::this_thread::sleep_for(100ms);   // 10 idle pauses of the scaled pacing
  EXPECT_EQ(worker->passCount(), passes);
  EXPECT_TRUE(transport->written().empty());
}

TEST_F(WorkerFixture, OneOffJobsReturnToTheirStateOnlyWhenUnchanged) {
  ASSERT_TRUE(link->FindDevice().opened);
  std::promise<void> entered, release;
  auto releaseFuture = release.get_future().share();
  bool first = true;
  worker->SetJob(kRunDebugBytes, [&] {
    if (first) {
      first = false;
      entered.set_value();
      releaseFuture.wait();
    }
    return DeviceWorker::kPauseDefault;
  });
  std::atomic<int> fills{0};
  worker->SetJob(kRunFillAll, [&] { ++fills; return DeviceWorker::kPauseDefault; });
  worker->Start();

  // Live output watching: the debug job returns to 5.
  worker->dmxReceive = 0;
  worker->SetRunState(kRunDebugBytes);
  entered.get_future().wait();
  // The test window asks for a fill while the debug job runs; the worker must
  // not overwrite that request with its return state.
  worker->SetRunState(kRunFillAll);
  release.set_value();
  ASSERT_TRUE(WaitFor([&] { return fills.load() == 1; }));
  ASSERT_TRUE(WaitFor([&] { return worker->runState() == kRunLiveOutput; }));

  // Receive watching: the debug job returns to 7.
  worker->dmxReceive = 1;
  worker->SetRunState(kRunDebugBytes);
  ASSERT_TRUE(WaitFor([&] { return worker->runState() == kRunReceive; }));
}

TEST_F(WorkerFixture, HandOverAsksForTheLoaderUntilTheDeviceRunsIt) {
  ASSERT_TRUE(link->FindDevice().opened);
  // The device answers the mode read twice with "application", then with "loader".
  std::atomic<int> modeReads{0};
  transport->SetResponder([&](const Report& w) {
    if (w[1] != CMD_READ_MODE) return std::vector<Message>{};
    const uint8_t mode = ++modeReads <= 2 ? MCU_MODE_APP : MCU_MODE_IAP;
    return std::vector<Message>{Answer(0xE5, {mode})};
  });
  std::atomic<int> upgrades{0};
  worker->SetJob(kRunUpgrade, [&] { ++upgrades; return DeviceWorker::kPauseDefault; });
  worker->Start();
  worker->SetRunState(kRunUpgrade);
  ASSERT_TRUE(WaitFor([&] { return worker->runState() == kRunIdle; }));
  EXPECT_EQ(upgrades.load(), 1);
  EXPECT_EQ(worker->mcuMode.load(), MCU_MODE_IAP);
  const std::vector<uint8_t> expected = {0x65, 0x64, 0x65, 0x64, 0x65};
  EXPECT_EQ(transport->writtenCodes(), expected);
}

TEST_F(WorkerFixture, HandOverWithDeviceAlreadyInLoaderSendsNoEnterRequest) {
  ASSERT_TRUE(link->FindDevice().opened);
  transport->SetResponder([](const Report&) { return std::vector<Message>{Answer(0xE5, {MCU_MODE_IAP})}; });
  std::atomic<int> upgrades{0};
  worker->SetJob(kRunUpgrade, [&] { ++upgrades; return DeviceWorker::kPauseDefault; });
  worker->Start();
  worker->SetRunState(kRunUpgrade);
  ASSERT_TRUE(WaitFor([&] { return worker->runState() == kRunIdle; }));
  EXPECT_EQ(upgrades.load(), 1);
  EXPECT_EQ(transport->writtenCodes(), std::vector<uint8_t>{0x65});
}

TEST_F(WorkerFixture, ResetDuringHandOverStopsTheEnterRequests) {
  ASSERT_TRUE(link->FindDevice().opened);
  std::atomic<int> enters{0};
  transport->SetResponder([&](const Report& w) {
    if (w[1] == CMD_ENTER_IAP) ++enters;
    if (w[1] != CMD_READ_MODE) return std::vector<Message>{};
    return std::vector<Message>{Answer(0xE5, {MCU_MODE_APP})};   // never enters its loader
  });
  worker->Start();
  worker->SetRunState(kRunUpgrade);
  ASSERT_TRUE(WaitFor([&] { return enters.load() >= 2; }));
  worker->SetRunState(kRunIdle);
  // Once the pass in flight has ended, the passes are idle: no further request.
  ASSERT_TRUE(IdlePassesFollow());
  const int after = enters.load();
  ASSERT_TRUE(IdlePassesFollow());
  EXPECT_EQ(enters.load(), after);
  EXPECT_EQ(worker->runState(), kRunIdle);
}

TEST_F(WorkerFixture, StopEndsAJobInTheMiddleOfItsWaits) {
  ASSERT_TRUE(link->FindDevice().opened);
  pacing.setScale(1.0);   // the program's own timing: 200 read attempts are 20 s
  std::promise<void> entered;
  worker->SetJob(kRunBurnList, [&] {
    entered.set_value();
    // The waits of a long job: an answer that never comes, then a pause.
    while (worker->JobMayContinue(kRunBurnList)) {
      link->Request(CMD_UPGRADE_DATA, {}, 200, [&] { return worker->JobMayContinue(kRunBurnList); });
      if (!pacing.Pause(100000)) break;
    }
    return DeviceWorker::kPauseDefault;
  });
  worker->Start();
  worker->SetRunState(kRunBurnList);
  entered.get_future().wait();
  ASSERT_TRUE(WaitFor([&] { return !transport->written().empty(); }));
  auto stopped = std::async(std::launch::async, [&] { worker->Stop(); });
  EXPECT_EQ(stopped.wait_for(10s), std::future_status::ready);
}

TEST_F(WorkerFixture, ResetMakesTheRunningJobEndAtItsNextCheck) {
  ASSERT_TRUE(link->FindDevice().opened);
  std::atomic<int> frames{0};
  worker->SetJob(kRunReadList, [&] {
    while (worker->JobMayContinue(kRunReadList)) {
      link->Request(CMD_LIST_READ, {}, 1);
      ++frames;
    }
    return DeviceWorker::kPauseDefault;
  });
  worker->Start();
  worker->SetRunState(kRunReadList);
  ASSERT_TRUE(WaitFor([&] { return frames.load() > 3; }));
  worker->SetRunState(kRunIdle);
  ASSERT_TRUE(IdlePassesFollow());
  const int after = frames.load();
  ASSERT_TRUE(IdlePassesFollow());
  EXPECT_EQ(frames.load(), after);
  EXPECT_EQ(worker->runState(), kRunIdle);
}

}  // namespace
}  // namespace dalvo
