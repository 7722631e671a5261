// "Send this line now" on the real worker against the in-process emulated
// device: one CMD_UART_SEND frame per command, as the debug sender frames its
// bytes, the line's interval between them, and an early end on a reset.
#include "cmdlist/line_send_job.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <chrono>
#include <mutex>
#include <thread>

#include "common/pacing.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

namespace dalvo {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes FrameOf(const Report& r) { return Bytes(r.begin() + 1, r.begin() + 3 + r[2]); }

template <class Fn>
bool WaitFor(Fn done, int ms = 10000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

struct LineSendFixture : ::testing::Test {
  Pacing pacing{1.0};
  std::shared_ptr<vdev::VirtualDevice> device = std::make_shared<vdev::VirtualDevice>();
  DeviceLink link{vdev::MakeInProcessTransport(device), pacing};
  DeviceWorker worker{link, pacing};
  std::mutex mu;
  QStringList statuses;
  LineSendJob job{link, worker, [this](const QString& s) {
                    std::lock_guard lock(mu);
                    statuses << s;
                  }};

  void SetUp() override {
    ASSERT_TRUE(link.FindDevice().opened);
    worker.SetJob(kRunSendLine, [this] { return job.Run(); });
    worker.Start();
    device->clearReceived();
  }
  void TearDown() override { worker.Stop(); }
  std::vector<Bytes> UartFrames() const {
    std::vector<Bytes> out;
    for (const auto& r : device->receivedWithCode(CMD_UART_SEND)) out.push_back(FrameOf(r));
    return out;
  }
  QStringList Statuses() {
    std::lock_guard lock(mu);
    return statuses;
  }
  // Runs the job and waits until it has reported and the worker is idle again.
  void RunToEnd() {
    const qsizetype before = Statuses().size();
    worker.SetRunState(kRunSendLine);
    ASSERT_TRUE(WaitFor([&] { return Statuses().size() > before && worker.runState() == kRunIdle; }));
  }
};

TEST(CommandsOfText, SplitsAtSemicolonsWithinOneFrame) {
  QString error;
  EXPECT_EQ(CommandsOfText("55 AA 01;;02 ;", &error), (std::vector<CommandBytes>{{0x55, 0xAA, 0x01}, {0x02}}));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(CommandsOfText(QString("7E ").repeated(59), &error).size(), 1u);
  EXPECT_TRUE(CommandsOfText(QString("7E ").repeated(60), &error).empty());
  EXPECT_EQ(error, "A command of 60 bytes cannot be sent: one send carries at most 59 bytes.");
  EXPECT_TRUE(CommandsOfText("55,AA", &error).empty());
  EXPECT_EQ(error, "Illegal characters!");
  EXPECT_TRUE(CommandsOfText(" ; ", &error).empty());
  EXPECT_TRUE(error.isEmpty());
}

TEST_F(LineSendFixture, EachCommandGoesInOneFrameWithTheIntervalBetween) {
  LineToSend line;
  line.line = 5;
  line.commands = {{0x90, 0x3C, 0x7F}, {0x01, 0x06, 0x00, 0x01, 0x00, 0x03, 0x98, 0x0B}, {0x0D}};
  line.intervalMs = 150;
  job.SetLine(line);
  QElapsedTimer clock;
  clock.start();
  RunToEnd();
  // The two pauses are made (a lower bound: a busy machine only makes it longer).
  EXPECT_GE(clock.elapsed(), 2 * 150);
  EXPECT_EQ(UartFrames(), (std::vector<Bytes>{{0x3A, 4, 3, 0x90, 0x3C, 0x7F},
                                              {0x3A, 9, 8, 0x01, 0x06, 0x00, 0x01, 0x00, 0x03, 0x98, 0x0B},
                                              {0x3A, 2, 1, 0x0D}}));
  EXPECT_EQ(device->uartMessages(), line.commands);
  EXPECT_EQ(job.lastSent(), 3);
  EXPECT_TRUE(job.lastComplete());
  EXPECT_EQ(Statuses().back(),
            "Line 5 sent out of the serial port: 90 3C 7F ; 01 06 00 01 00 03 98 0B ; 0D (150 ms between the commands)");

  line.line = 0;
  line.commands = {{0x55}};
  job.SetLine(line);
  RunToEnd();
  EXPECT_EQ(Statuses().back(), "Sent out of the serial port: 55");
}

TEST_F(LineSendFixture, AResetDuringTheIntervalEndsTheSend) {
  LineToSend line;
  line.line = 1;
  line.commands = {{0x01}, {0x02}};
  line.intervalMs = 10000;
  job.SetLine(line);
  worker.SetRunState(kRunSendLine);
  // The first command goes at once; the second waits for the interval, which
  // the reset (the run state set to idle) cuts short.
  ASSERT_TRUE(WaitFor([&] { return UartFrames().size() == 1; }));
  worker.SetRunState(kRunIdle);
  ASSERT_TRUE(WaitFor([&] { return !Statuses().isEmpty(); }));
  EXPECT_EQ(UartFrames().size(), 1u);
  EXPECT_EQ(job.lastSent(), 1);
  EXPECT_FALSE(job.lastComplete());
  EXPECT_EQ(Statuses().back(), "Sending stopped after 1 of 2 commands: the device left or the job was cancelled.");
}

}  // namespace
}  // namespace dalvo
