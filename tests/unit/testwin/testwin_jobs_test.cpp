// The test window's worker jobs against the in-process emulated device: what
// each job sends, pass by pass.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/pacing.h"
#include "device/app_state.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame.h"
#include "testwin/live_dmx_jobs.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

namespace dalvo {
namespace {

using Bytes = std::vector<uint8_t>;

// Byte 0 of the report is skipped, and the copy runs from the code at index 1 through the length
// byte r[2] and its payload. A write with length 4 therefore gives six bytes, such as {0x31, 4,
// 0x00, 0x03, 0x01, 21}.
Bytes FrameOf(const Report& r) { return Bytes(r.begin() + 1, r.begin() + 3 + r[2]); }

// The jobs are called directly on this thread; the worker is not started, so
// every pass is one call.
struct JobsFixture : ::testing::Test {
  Pacing pacing{0.05};
  // The device is shared, so the tests can read what it received and what it outputs while the
  // link holds the in-process transport to it.
  std::shared_ptr<vdev::VirtualDevice> device = std::make_shared<vdev::VirtualDevice>();
  DeviceLink link{vdev::MakeInProcessTransport(device), pacing};
  DeviceWorker worker{link, pacing};
  AppState state;
  LiveDmxJobs jobs{link, worker, state};

  // Every test needs the link open to the emulated device; without it no frame reaches the device
  // and every frame list is empty.
  void SetUp() override { ASSERT_TRUE(link.FindDevice().opened); }
  std::vector<Bytes> Frames(uint8_t code) const {
    std::vector<Bytes> out;
    for (const auto& r : device->receivedWithCode(code)) out.push_back(FrameOf(r));
    return out;
  }
  // Passes of run state 5 until it has nothing to send; returns their pauses.
  std::vector<int> OutputPassesUntilIdle() {
    std::vector<int> pauses;
    // The limit of 20 passes keeps a job that never goes idle from hanging the test. The last
    // element is kPauseUntilWoken only if the job went idle within the limit.
    for (int i = 0; i < 20; ++i) {
      pauses.push_back(jobs.LiveOutputPass());
      if (pauses.back() == DeviceWorker::kPauseUntilWoken) break;
    }
    return pauses;
  }
};

TEST_F(JobsFixture, WholeImageGoesInNineChunksBeforeAnyChange) {
  // Channel i holds i*7 cut to a byte, so index 3 holds 21, the value the last frame must carry.
  for (int i = 0; i < 512; ++i) state.dmx[size_t(i)] = uint8_t(i * 7);
  state.lastChanged = 3;
  state.changeCount = 1;
  state.RequestFullSend();

  const std::vector<int> pauses = OutputPassesUntilIdle();
  // Nine chunk passes pause 3, the pass that sends the pending single change pauses 20, and the
  // pass after that has nothing left to send.
  EXPECT_EQ(pauses, (std::vector<int>{3, 3, 3, 3, 3, 3, 3, 3, 3, 20, DeviceWorker::kPauseUntilWoken}));
  const auto frames = Frames(CMD_DMX_WRITE);
  ASSERT_EQ(frames.size(), 10u);
  for (int k = 0; k < 9; ++k) {
    // Chunks start 57 channels apart. The ninth starts at 8*57 = 456 (0x01C8) and carries the
    // remaining 512 - 456 = 56 channels, so its length byte is 59: position high, position low,
    // count, then the values.
    const int position = 57 * k, n = k < 8 ? 57 : 56;
    EXPECT_EQ(frames[size_t(k)][1], n + 3) << k;
    EXPECT_EQ(Bytes(frames[size_t(k)].begin() + 2, frames[size_t(k)].begin() + 5),
              (Bytes{uint8_t(position >> 8), uint8_t(position), uint8_t(n)})) << k;
  }
  // The change to index 3 is sent only after the whole image, as a one-channel write at position
  // 0x0003 with value 21.
  EXPECT_EQ(frames[9], (Bytes{0x31, 4, 0x00, 0x03, 0x01, 21}));
  Bytes image;
  for (const auto& v : state.dmx) image.push_back(v);
  const auto out = device->dmxOutput();
  EXPECT_EQ(Bytes(out.begin(), out.end()), image);
  EXPECT_EQ(state.fullSendPending.load(), 0);
  EXPECT_EQ(state.chunkIndex.load(), 0);
}

TEST_F(JobsFixture, ABurstOfChangesEndsWithAtMostTwoSendsOfTheLastChannel) {
  struct Case {
    uint8_t count;
    size_t frames;
  } cases[] = {{1, 1}, {2, 2}, {3, 2}, {200, 2}, {255, 2}};
  for (const auto& c : cases) {
    device->clearReceived();
    state.dmx[99] = 0x80;
    state.lastChanged = 99;
    state.changeCount = c.count;
    OutputPassesUntilIdle();
    const auto frames = Frames(CMD_DMX_WRITE);
    // One change gives one write. Any count from two up to the capped 255 gives exactly two writes
    // of the same channel and value.
    EXPECT_EQ(frames.size(), c.frames) << int(c.count);
    for (const auto& f : frames) EXPECT_EQ(f, (Bytes{0x31, 4, 0x00, 0x63, 0x01, 0x80})) << int(c.count);
    EXPECT_EQ(state.changeCount.load(), 0);
  }
}

TEST_F(JobsFixture, ChangeCounterStaysAt255) {
  state.changeCount = 254;
  // Two calls from 254 end at 255 rather than wrapping to 0 or 1, which would make a long burst
  // look like one change or none.
  state.CountChange();
  state.CountChange();
  EXPECT_EQ(state.changeCount.load(), 255);
}

TEST_F(JobsFixture, FillDebugBytesAndQueuedFrame) {
  state.fillValue = 0xFF;
  EXPECT_EQ(jobs.FillAll(), 0);
  EXPECT_EQ(Frames(CMD_DMX_FILL), (std::vector<Bytes>{{0x33, 1, 0xFF}}));

  jobs.SetQueuedFrame(CMD_SCENE_RECORD, 1, 4);
  jobs.SendQueued();
  EXPECT_EQ(Frames(CMD_SCENE_RECORD), (std::vector<Bytes>{{0x38, 1, 0x04}}));

  struct Case {
    int count;
    bool sent;
  } cases[] = {{59, true}, {60, false}, {0, false}, {1, true}};
  for (const auto& c : cases) {
    device->clearReceived();
    Bytes bytes(size_t(c.count));
    for (int i = 0; i < c.count; ++i) bytes[size_t(i)] = uint8_t(0xA0 + i);
    jobs.SetDebugCommand(bytes);
    jobs.SendDebugBytes();
    const auto frames = Frames(CMD_UART_SEND);
    if (!c.sent) {
      EXPECT_TRUE(frames.empty()) << c.count;
      continue;
    }
    ASSERT_EQ(frames.size(), 1u) << c.count;
    Bytes expected{0x3A, uint8_t(c.count + 1), uint8_t(c.count)};
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(frames[0], expected);
  }
  // The cases end with the one-byte command, so the device's last UART message is {0xA0}; the
  // refused cases added nothing after it.
  EXPECT_EQ(device->uartMessages().back(), Bytes{0xA0});
}

TEST_F(JobsFixture, ReceiveMonitorShowsTheInputAndTheSignal) {
  state.dmxReceive = 1;
  for (int ch = 101; ch <= 108; ++ch) device->SetInput(ch, uint8_t(ch));
  device->SetInput(109, 0x99);   // not on display
  state.faderStart = 100;
  // The worker is not running in run state 7: the job makes one poll.
  jobs.MonitorDmxInput();
  // The read asks for position 100 (0x0064), which is the 0-based index of the 1-based channel
  // 101.
  EXPECT_EQ(Frames(CMD_DMX_READ), (std::vector<Bytes>{{0x32, 2, 0x00, 0x64}}));
  for (int ch = 101; ch <= 108; ++ch) EXPECT_EQ(state.dmx[size_t(ch - 1)].load(), ch);
  // Index 108 is channel 109, just past the eight values read, so it stays 0 even though its input
  // is 0x99.
  EXPECT_EQ(state.dmx[108].load(), 0);
  EXPECT_EQ(state.dmxSignalOk.load(), 1);

  device->SetInputSignal(false);
  jobs.MonitorDmxInput();
  EXPECT_EQ(state.dmxSignalOk.load(), 0);
}

TEST_F(JobsFixture, ReceiveMonitorNeverTakesALateAnswerForTheOldPosition) {
  state.dmxReceive = 1;
  device->SetInput(101, 0x11);
  device->SetInput(50, 0x22);
  state.faderStart = 100;
  device->LateNext(40);   // the answer for position 100 misses its read ...
  jobs.MonitorDmxInput();
  EXPECT_EQ(state.dmx[100].load(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  state.faderStart = 49;   // ... and is dropped before the request made after the start bar moved,
  jobs.MonitorDmxInput();  // which gets its own answer
  EXPECT_EQ(state.dmx[100].load(), 0);
  // Channel 50 lands in index 49 while index 100 stays 0, so the stale answer for position 100 was
  // thrown away, not applied.
  EXPECT_EQ(state.dmx[49].load(), 0x22);
  EXPECT_EQ(state.dmxSignalOk.load(), 1);
}

}  // namespace
}  // namespace dalvo
