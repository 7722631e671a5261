// The firmware transfer on the real worker against the emulated device's loader.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "common/pacing.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame.h"
#include "firmware/firmware_image.h"
#include "firmware/upgrade_job.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace dalvo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

template <class F>
bool WaitFor(F cond, std::chrono::milliseconds deadline = 20s) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

Bytes TestImage(size_t size) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>((i * 7 + i / 256) & 0xFF);
  return b;
}

// Lets a test act on a report on its way to the device (to place a fault at an
// exact packet); the device itself is the real emulated one.
class TapTransport : public HidTransport {
 public:
  explicit TapTransport(std::unique_ptr<HidTransport> inner) : inner_(std::move(inner)) {}
  std::vector<HidInterfaceInfo> Enumerate() override { return inner_->Enumerate(); }
  bool Open(const QString& p) override { return inner_->Open(p); }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  bool Write(const uint8_t* r, int t) override {
    {
      std::lock_guard lock(mu_);
      if (onWrite_) onWrite_(r);
      if (lose_ && lose_(r)) return true;   // lost on the way: the device never sees it
    }
    return inner_->Write(r, t);
  }
  int Read(uint8_t* r, int t) override {
    // While hiding, a read that waits gets nothing (it waits its time): the
    // reports reach the tool only through the reads that do not wait, those
    // made to drop what is already there before a request. So reports that
    // arrive between two requests' read windows, as on a busy machine.
    if (t > 0 && hiding_.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(t));
      return 0;
    }
    const int n = inner_->Read(r, t);
    if (n == kReportSize) {
      std::lock_guard lock(mu_);
      if (damage_ && damage_(r)) r[kReportSize - 1] ^= 0xFF;   // its checksum
    }
    if (t == 0 && n == kReportSize && hiding_.load() && unhide_ && unhide_(r)) hiding_ = false;
    return n;
  }
  void Wake() override { inner_->Wake(); }
  void SetPresenceCallback(PresenceCallback cb) override { inner_->SetPresenceCallback(std::move(cb)); }
  bool reportsPresence() const override { return inner_->reportsPresence(); }
  void OnWrite(std::function<void(const uint8_t*)> f) {
    std::lock_guard lock(mu_);
    onWrite_ = std::move(f);
  }
  // Hides the reports from waiting reads until one the tool drops passes `until`.
  void HideUntilDropped(std::function<bool(const uint8_t*)> until) {
    unhide_ = std::move(until);
    hiding_ = true;
  }
  void LoseIf(std::function<bool(const uint8_t*)> f) {
    std::lock_guard lock(mu_);
    lose_ = std::move(f);
  }
  // Damages the checksum of the reports from the device that f picks.
  void DamageIf(std::function<bool(const uint8_t*)> f) {
    std::lock_guard lock(mu_);
    damage_ = std::move(f);
  }

 private:
  std::unique_ptr<HidTransport> inner_;
  std::mutex mu_;
  std::function<void(const uint8_t*)> onWrite_;
  std::function<bool(const uint8_t*)> lose_;
  std::function<bool(const uint8_t*)> damage_;
  std::atomic<bool> hiding_{false};
  std::function<bool(const uint8_t*)> unhide_;   // set before hiding starts
};

struct UpgradeFixture : ::testing::Test {
  Pacing pacing{0.02};
  std::shared_ptr<vdev::VirtualDevice> device;
  TapTransport* tap = nullptr;
  std::unique_ptr<DeviceLink> link;
  std::unique_ptr<DeviceWorker> worker;
  std::unique_ptr<UpgradeJob> job;

  std::mutex mu;
  std::vector<QString> texts;
  int rangeMax = -1;
  std::vector<int> positions;

  void SetUp() override {
    vdev::Identity id;
    id.product = "Lum-Ser";
    vdev::Timing timing;
    timing.loaderReadyMs = 5;
    timing.verifyMs = 5;
    timing.appStartDelayMs = 100000;   // stays in its loader for the test's reads
    device = std::make_shared<vdev::VirtualDevice>(id, timing);
    device->SetMode(vdev::kModeLoader);
    auto t = std::make_unique<TapTransport>(vdev::MakeInProcessTransport(device));
    tap = t.get();
    link = std::make_unique<DeviceLink>(std::move(t), pacing);
    ASSERT_TRUE(link->FindDevice().opened);
    worker = std::make_unique<DeviceWorker>(*link, pacing);
    UpgradeJob::Reporter r;
    r.status = [this](const QString& s) { std::lock_guard l(mu); texts.push_back(s); };
    r.progressRange = [this](int m) { std::lock_guard l(mu); rangeMax = m; };
    r.progressPos = [this](int p) { std::lock_guard l(mu); positions.push_back(p); };
    job = std::make_unique<UpgradeJob>(*link, *worker, r);
    worker->SetJob(kRunUpgrade, [this] { return job->RunUpgrade(); });
    worker->Start();
  }
  void TearDown() override { worker->Stop(); }

  // Starts the transfer the way the start button does and waits for its end.
  void Upgrade(const Bytes& image, const QByteArray& name) {
    job->SetImage(image, FirmwareNameBytes(QString::fromLatin1(name)));
    worker->mcuMode = MCU_MODE_APP;
    worker->upgradeStep = kUpgradeStart;
    worker->SetRunState(kRunUpgrade);
    ASSERT_TRUE(WaitFor([&] { return worker->runState() == kRunIdle; }, 60s));
  }
  std::vector<QString> Texts() {
    std::lock_guard l(mu);
    return texts;
  }
  bool Shown(const QString& t) {
    const auto all = Texts();
    return std::find(all.begin(), all.end(), t) != all.end();
  }
  std::vector<Report> Sent(uint8_t code) const { return device->receivedWithCode(code); }
};

Bytes Payload(const Report& r) { return Bytes(r.begin() + 3, r.begin() + 3 + r[2]); }

TEST_F(UpgradeFixture, ImageOf1000BytesTravelsInExactlyTheLoadersPackets) {
  const Bytes image = TestImage(1000);
  Upgrade(image, "Lum-Ser.kro");

  const auto start = Sent(CMD_UPGRADE_START);
  ASSERT_EQ(start.size(), 1u);
  Bytes expectedStart{0xE8, 0x03, 0x00, 0x00};
  for (char c : QByteArray("Lum-Ser.kro")) expectedStart.push_back(static_cast<uint8_t>(c));
  expectedStart.push_back(0);
  EXPECT_EQ(Payload(start[0]), expectedStart);

  const auto header = Sent(CMD_UPGRADE_HEADER);
  ASSERT_EQ(header.size(), 3u);
  const int pieceStart[] = {0, 60, 120}, pieceLength[] = {60, 60, 8};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Payload(header[i]), Bytes(image.begin() + pieceStart[i], image.begin() + pieceStart[i] + pieceLength[i]));
  }

  const auto data = Sent(CMD_UPGRADE_DATA);
  ASSERT_EQ(data.size(), 16u);
  for (int n = 0; n < 16; ++n) {
    const Bytes p = Payload(data[n]);
    const int offset = 128 + 58 * n, length = n < 15 ? 58 : 2;
    EXPECT_EQ(p[0] << 8 | p[1], n);
    EXPECT_EQ(Bytes(p.begin() + 2, p.end()), Bytes(image.begin() + offset, image.begin() + offset + length)) << n;
  }
  EXPECT_EQ(device->upgradeImage(), image);

  const auto t = Texts();
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ((std::vector<QString>(t.end() - 3, t.end())),
            (std::vector<QString>{"Check Firmware successful!", "DataLength==65", "Upgrade successful!"}));
  EXPECT_TRUE(Shown("...Check firmware is OK!!!"));
  EXPECT_TRUE(Shown("Updating firmware..., Please ensure stable USB power!!"));
  EXPECT_TRUE(Shown("Bytes transmitted =1000"));
  // The bar runs over every packet sent and is full exactly at the last one.
  std::lock_guard l(mu);
  EXPECT_EQ(rangeMax, 19);
  EXPECT_EQ(positions.back(), 19);
  EXPECT_EQ(std::count(positions.begin(), positions.end(), 19), 1);
  EXPECT_EQ(worker->upgradeStep.load(), kUpgradeNone);
  EXPECT_TRUE(job->result().succeeded());
  EXPECT_EQ(job->result().text, "Upgrade successful!");
}

TEST_F(UpgradeFixture, NameTheDeviceRefusesIsOfferedElevenTimes) {
  Upgrade(TestImage(1000), "Key-Ser.kro");
  EXPECT_EQ(Sent(CMD_UPGRADE_START).size(), 11u);
  EXPECT_TRUE(Sent(CMD_UPGRADE_HEADER).empty());
  const auto t = Texts();
  EXPECT_EQ(std::count(t.begin(), t.end(), "...The firmware file Name does not match the device Model!!!"), 11);
  EXPECT_EQ(t.back(), UpgradeJob::TimeoutText());
}

TEST_F(UpgradeFixture, LostAndDamagedStartAnswersAreRepeatedUpToTheLimit) {
  struct Case {
    int dropped, damaged;
    bool upgraded;
  };
  // Ten failures are tolerated, the eleventh ends the transfer.
  const Case cases[] = {{4, 6, true}, {5, 6, false}};
  const Bytes image = TestImage(3000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropped + c.damaged);
    device->clearReceived();
    tap->OnWrite([this, c, first = true](const uint8_t* r) mutable {
      if (r[1] != CMD_UPGRADE_START || !first) return;
      first = false;
      device->DropNext(c.dropped);
      device->CorruptNext(c.damaged);   // after the lost ones, a damaged answer each
    });
    Upgrade(image, "lum-ser.kro");
    tap->OnWrite({});
    EXPECT_EQ(Sent(CMD_UPGRADE_START).size(), static_cast<size_t>(c.upgraded ? c.dropped + c.damaged + 1 : 11));
    EXPECT_EQ(Texts().back(), c.upgraded ? UpgradeJob::SuccessText() : UpgradeJob::TimeoutText());
    if (c.upgraded) {
      EXPECT_EQ(device->upgradeImage(), image);
    }
    device->ClearFaults();
  }
}

// The loader asks to resend: from the offset it names, or one packet back or
// forward by its sequence number.
TEST_F(UpgradeFixture, PacketErrorsMoveTheTransferWhereTheLoaderWantsIt) {
  struct Case {
    const char* name;
    bool withOffset;
    bool rewind;   // the loader loses a packet (asks one back); else an answer is lost (one forward)
  };
  const Case cases[] = {{"offset", true, false}, {"offset-rewind", true, true},
                        {"back", false, true}, {"forward", false, false}};
  const Bytes image = TestImage(128 + 58 * 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device->clearReceived();
    { std::lock_guard l(mu); texts.clear(); }
    device->SetPacketErrorOffset(c.withOffset);
    tap->OnWrite([this, c, n = 0](const uint8_t* r) mutable {
      if (r[1] != CMD_UPGRADE_DATA || ++n != 8) return;
      if (c.rewind) device->RewindNext();
      else device->DropNext(1);   // packet 7 is taken, its answer lost
    });
    Upgrade(image, "Lum-Ser.kro");
    tap->OnWrite({});
    EXPECT_TRUE(Shown("Package error!"));
    EXPECT_EQ(device->upgradeImage(), image);
    EXPECT_EQ(Texts().back(), UpgradeJob::SuccessText());
    // After the error the transfer goes on from where the device is.
    const auto data = Sent(CMD_UPGRADE_DATA);
    for (size_t i = 1; i < data.size(); ++i) {
      const int prev = data[i - 1][3] << 8 | data[i - 1][4], seq = data[i][3] << 8 | data[i][4];
      EXPECT_LE(std::abs(seq - prev), 1) << i;
    }
  }
}

// An answer that comes after the tool has given up on it (a busy machine) makes
// the last packet go again, and the loader answers that one too; neither answer
// may be taken for the loader's own report on the image.
TEST_F(UpgradeFixture, LateAnswerToTheLastPacketDoesNotDecideTheFinalCheck) {
  tap->OnWrite([this, n = 0](const uint8_t* r) mutable {
    if (r[1] == CMD_UPGRADE_DATA && ++n == 16) device->LateNext(40);
  });
  const Bytes image = TestImage(1000);
  Upgrade(image, "Lum-Ser.kro");
  EXPECT_GE(Sent(CMD_UPGRADE_DATA).size(), 17u);
  EXPECT_EQ(device->upgradeImage(), image);
  const auto t = Texts();
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ((std::vector<QString>(t.end() - 3, t.end())),
            (std::vector<QString>{"Check Firmware successful!", "DataLength==65", "Upgrade successful!"}));
}

// On a busy machine the late answer to the last packet and the loader's own
// report on the image come while the tool is not reading: both are among the
// reports dropped before the packet goes again, and the loader answers the
// repeat as out of place. The report on the image still decides the outcome.
TEST_F(UpgradeFixture, ReportOnTheImageDroppedBeforeARepeatStillDecides) {
  tap->OnWrite([this, n = 0](const uint8_t* r) mutable {
    if (r[1] != CMD_UPGRADE_DATA || ++n != 16) return;
    device->LateNext(40);
    tap->HideUntilDropped([](const uint8_t* report) {
      return report[1] == ResponseCode(CMD_UPGRADE_DATA) && report[3] == vdev::kStatusFinished;
    });
  });
  const Bytes image = TestImage(1000);
  Upgrade(image, "Lum-Ser.kro");
  EXPECT_GE(Sent(CMD_UPGRADE_DATA).size(), 17u);   // the last packet went again
  EXPECT_EQ(device->upgradeImage(), image);
  const auto t = Texts();
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ((std::vector<QString>(t.end() - 3, t.end())),
            (std::vector<QString>{"Check Firmware successful!", "DataLength==65", "Upgrade successful!"}));
}

// A loader that answers every data packet with a status the tool does not know
// gets the packet again, but not for ever: the step's failure limit ends the
// transfer with the timeout text, as for lost answers.
TEST_F(UpgradeFixture, UnknownStatusForEveryPacketEndsAtTheFailureLimit) {
  tap->OnWrite([this, first = true](const uint8_t* r) mutable {
    if (r[1] != CMD_UPGRADE_DATA || !first) return;
    first = false;
    device->RefuseNext(0x55, 1000);
  });
  Upgrade(TestImage(1000), "Lum-Ser.kro");
  EXPECT_EQ(Sent(CMD_UPGRADE_DATA).size(), 102u);
  EXPECT_EQ(Texts().back(), UpgradeJob::TimeoutText());
}

// A loader that accepts a repeated packet again answers it with that packet's
// number. Such an answer to packet 7, coming after packet 8 was sent (packet 8
// itself lost on the way), is not taken as packet 8's: packet 8 goes again,
// and the loader never has to ask for a missing packet.
TEST_F(UpgradeFixture, AcceptanceOfAnEarlierPacketIsNotTakenAsThisPacketsAnswer) {
  device->SetAckRepeatedPacket(true);
  Report packet7{};
  tap->OnWrite([&, n = 0](const uint8_t* r) mutable {
    if (r[1] != CMD_UPGRADE_DATA) return;
    ++n;
    if (n == 8) std::copy(r, r + kReportSize, packet7.begin());
    if (n == 9) device->HandleReport(packet7.data());   // its late duplicate reaches the loader now
  });
  tap->LoseIf([n = 0](const uint8_t* r) mutable { return r[1] == CMD_UPGRADE_DATA && ++n == 9; });
  const Bytes image = TestImage(128 + 58 * 16);
  Upgrade(image, "Lum-Ser.kro");
  tap->OnWrite({});
  tap->LoseIf({});
  EXPECT_EQ(device->upgradeImage(), image);
  EXPECT_FALSE(Shown("Package error!"));
  EXPECT_EQ(Texts().back(), UpgradeJob::SuccessText());
  // What the loader saw: the 16 packets, packet 7's duplicate among them.
  const auto data = Sent(CMD_UPGRADE_DATA);
  ASSERT_EQ(data.size(), 17u);
  EXPECT_EQ(data[8][3] << 8 | data[8][4], 7);
  EXPECT_EQ(data[9][3] << 8 | data[9][4], 8);
}

// The loader restarts into the new application soon after its good report: the
// device leaves the bus while the tool still shows its last texts.
TEST_F(UpgradeFixture, DeviceRestartingRightAfterAGoodCheckStillEndsInSuccess) {
  link->transport().SetPresenceCallback([this](const QString& path, bool arrived) {
    if (!arrived) link->OnRemoved(path);
  });
  // The tool reads the good report 100 ms after the last packet and shows its
  // last texts 200 and 300 ms later; the device leaves 150 ms after the report.
  pacing.setScale(0.2);
  vdev::Timing quick = device->timing();
  quick.appStartDelayMs = 150;
  quick.offBusMs = 600000;   // stays away for the rest of the test
  device->SetTiming(quick);
  const Bytes image = TestImage(1000);
  Upgrade(image, "Lum-Ser.kro");
  EXPECT_FALSE(link->deviceOpen());
  EXPECT_EQ(device->upgradeImage(), image);
  const auto t = Texts();
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ((std::vector<QString>(t.end() - 3, t.end())),
            (std::vector<QString>{"Check Firmware successful!", "DataLength==65", "Upgrade successful!"}));
  link->transport().SetPresenceCallback({});
}

TEST_F(UpgradeFixture, ImageTheLoaderRejectsSaysSoInsteadOfSuccess) {
  device->FailVerifyNext();
  Upgrade(TestImage(1000), "Lum-Ser.kro");
  const auto t = Texts();
  EXPECT_EQ(t.back(), "Check APP error! Please perform the upgrade again!AppSize=1000");
  EXPECT_EQ(std::count(t.begin(), t.end(), UpgradeJob::SuccessText()), 0);
  const JobResult r = job->result();
  EXPECT_EQ(r.kind, JobResult::Kind::Refused);
  EXPECT_EQ(r.deviceStatus, 13);
  EXPECT_EQ(r.text, t.back());
}

TEST_F(UpgradeFixture, NoReadyReportAfterTheHeaderSaysTheUpgradeFailedInTheLoader) {
  vdev::Timing slow = device->timing();
  slow.loaderReadyMs = 600000;   // the loader never gets ready
  device->SetTiming(slow);
  Upgrade(TestImage(1000), "Lum-Ser.kro");
  EXPECT_EQ(Sent(CMD_UPGRADE_HEADER).size(), 3u);
  EXPECT_TRUE(Sent(CMD_UPGRADE_DATA).empty());
  EXPECT_EQ(Texts().back(), UpgradeJob::NotReadyText());
  EXPECT_TRUE(Texts().back().contains("Upgrade failed"));
  const JobResult r = job->result();
  EXPECT_EQ(r.kind, JobResult::Kind::NoAnswer);
  EXPECT_EQ(r.text, UpgradeJob::NotReadyText());
}

TEST_F(UpgradeFixture, NoValidVerdictOnTheImageIsNoSuccess) {
  // The loader's own report on the image arrives damaged.
  tap->DamageIf([](const uint8_t* r) { return r[1] == 0xD4 && r[3] == 2; });
  Upgrade(TestImage(1000), "Lum-Ser.kro");
  EXPECT_EQ(Texts().back(), "DataLength==65");
  EXPECT_FALSE(Shown(UpgradeJob::SuccessText()));
  EXPECT_EQ(job->result().kind, JobResult::Kind::Unconfirmed);
}

TEST(UpgradeJobStatic, PacketCountAndStartPayload) {
  EXPECT_EQ(UpgradeJob::PacketCount(1000), 19);
  EXPECT_EQ(UpgradeJob::PacketCount(65536), 3 + 1128);
  EXPECT_EQ(UpgradeJob::PacketCount(128), 3);
  EXPECT_EQ(UpgradeJob::PacketCount(0), 3);
  EXPECT_EQ(UpgradeJob::StartPayload(0x01020304, QByteArray("a", 2)), (Bytes{4, 3, 2, 1, 'a', 0}));
}

}  // namespace
}  // namespace dalvo
