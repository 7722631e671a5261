#include "firmware/upgrade_job.h"

#include <QCoreApplication>
#include <algorithm>
#include <optional>

#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame.h"

namespace dalvo {
namespace {

constexpr int kAttempts = 2;             // read attempts per packet
constexpr int kReadyAttempts = 200;      // waiting for the loader's own reports
constexpr int kStartHeaderLimit = 10;    // failures tolerated in the start and header steps
constexpr int kDataLimit = 100;          // ... and in the data step
constexpr int kPassPauseMs = 10;
constexpr int kMostPassedOver = 8;       // answers to earlier packets read past per packet

// Device status bytes.
constexpr uint8_t kAccepted = 0;
constexpr uint8_t kFinished = 2;
constexpr uint8_t kReady = 6;
constexpr uint8_t kNameMismatch = 8;
constexpr uint8_t kCheckFailed = 13;
constexpr uint8_t kPacketError = 17;

}  // namespace

UpgradeJob::UpgradeJob(DeviceLink& link, DeviceWorker& worker, Reporter reporter)
    : link_(link), worker_(worker), reporter_(std::move(reporter)) {}

void UpgradeJob::SetImage(std::vector<uint8_t> image, QByteArray nameBytes) {
  auto img = std::make_shared<Image>();
  img->bytes = std::move(image);
  img->nameBytes = std::move(nameBytes);
  std::lock_guard lock(imageMutex_);
  image_ = std::move(img);
}

int UpgradeJob::PacketCount(uint32_t size) {
  const uint32_t data = size > kHeaderSize ? size - kHeaderSize : 0;
  return kHeaderPieces + static_cast<int>((data + kDataPiece - 1) / kDataPiece);
}

std::vector<uint8_t> UpgradeJob::StartPayload(uint32_t size, const QByteArray& nameBytes) {
  std::vector<uint8_t> p(4 + static_cast<size_t>(nameBytes.size()));
  for (int i = 0; i < 4; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
  std::copy(nameBytes.begin(), nameBytes.end(), p.begin() + 4);
  return p;
}

QString UpgradeJob::TimeoutText() {
  return QCoreApplication::translate("Firmware", "USB communication timeout error! Upgrade failed!");
}
QString UpgradeJob::GoodImageText() { return QCoreApplication::translate("Firmware", "Check Firmware successful!"); }
QString UpgradeJob::SuccessText() { return QCoreApplication::translate("Firmware", "Upgrade successful!"); }
QString UpgradeJob::AutoRestartText() {
  return QCoreApplication::translate("Firmware", "Upgrade successful! It will auto restart and run!");
}
QString UpgradeJob::NameMismatchText() {
  return QCoreApplication::translate("Firmware", "...The firmware file Name does not match the device Model!!!");
}
QString UpgradeJob::CheckFailedText() {
  return QCoreApplication::translate("Firmware", "Check APP error! Please perform the upgrade again!");
}

QString UpgradeJob::NotReadyText() {
  return QCoreApplication::translate(
      "Firmware", "The converter did not get ready for the firmware data! Upgrade failed! It waits in its upgrade "
                  "loader: start the upgrade again.");
}

JobResult UpgradeJob::result() const {
  std::lock_guard lock(resultMutex_);
  return result_;
}

void UpgradeJob::SetResult(JobResult::Kind kind, const QString& text, int deviceStatus) {
  std::lock_guard lock(resultMutex_);
  result_ = JobResult{kind, deviceStatus, text};
}

void UpgradeJob::Status(const QString& text) const {
  if (reporter_.status) reporter_.status(text);
}
void UpgradeJob::Range(int maximum) const {
  if (reporter_.progressRange) reporter_.progressRange(maximum);
}
void UpgradeJob::Position(int position) const {
  if (reporter_.progressPos) reporter_.progressPos(position);
}

bool UpgradeJob::AcceptsEarlierPacket(const Reply& reply, uint16_t seq) {
  if (!reply.valid() || reply.status() != kAccepted) return false;
  const auto echoed = static_cast<uint16_t>(reply.payload()[1] << 8 | reply.payload()[2]);
  return echoed < seq;
}

bool UpgradeJob::Wait(int ms) { return worker_.PauseWhile(kRunUpgrade, ms); }

Reply UpgradeJob::AwaitLoaderReport(uint8_t command, std::initializer_list<uint8_t> verdicts) {
  // Up to 200 read attempts for the first report the loader sends by itself. A
  // valid answer with another status is an answer to an earlier packet that
  // came late (a packet repeated on a busy link is answered twice): it is
  // passed over and does not decide the outcome.
  for (int i = 0; i < kReadyAttempts; ++i) {
    const Reply reply = link_.Await(command, 1);
    if (reply.complete()) {
      const bool lateAnswer =
          reply.valid() && std::find(verdicts.begin(), verdicts.end(), reply.status()) == verdicts.end();
      if (!lateAnswer) return reply;
    } else if (!worker_.JobMayContinue(kRunUpgrade)) {
      break;
    }
  }
  return {};
}

int UpgradeJob::RunUpgrade() {
  std::shared_ptr<const Image> image;
  {
    std::lock_guard lock(imageMutex_);
    image = image_;
  }
  SetResult(JobResult::Kind::Stopped, {});
  if (!image) {
    worker_.upgradeStep = kUpgradeNone;
    return DeviceWorker::kPauseDefault;
  }
  const std::vector<uint8_t>& bytes = image->bytes;
  const auto size = static_cast<uint32_t>(bytes.size());
  auto mayContinue = [this] { return worker_.JobMayContinue(kRunUpgrade); };
  std::atomic<uint8_t>& step = worker_.upgradeStep;

  uint16_t headerOffset = 0;
  uint32_t dataOffset = kHeaderSize;
  uint8_t failures = 0;
  uint8_t lastLength = 0;
  bool nameRefused = false;   // the last try of the start packet was refused for its name

  // A failure in the start or header step; too many end the transfer.
  auto startHeaderFailure = [&] {
    ++failures;
    if (failures > kStartHeaderLimit) {
      Status(TimeoutText());
      if (nameRefused)
        SetResult(JobResult::Kind::Refused, NameMismatchText(), kNameMismatch);
      else
        SetResult(JobResult::Kind::NoAnswer, TimeoutText());
      step = kUpgradeNone;
    }
  };
  // A failure in the data step: the same packet goes again, until too many.
  auto dataFailure = [&] {
    if (failures > kDataLimit) {
      step = kUpgradeNone;
      Status(TimeoutText());
      SetResult(JobResult::Kind::NoAnswer, TimeoutText());
      Wait(500);
    } else {
      ++failures;
    }
  };
  // The bar counts header pieces and data packets together.
  auto showDataProgress = [&] { Position(kHeaderPieces + upgradePacketNo.load()); };
  // The loader rejected the image it received.
  auto checkFailed = [&] {
    step = kUpgradeNone;
    const QString text = CheckFailedText() + QStringLiteral("AppSize=%1").arg(dataOffset);
    Status(text);
    SetResult(JobResult::Kind::Refused, text, kCheckFailed);
    Position(0);
    Wait(1000);
  };

  // After the last data packet: the loader checks the image and reports by
  // itself; that report decides.
  auto decide = [&](const Reply& reply) {
    if (reply.valid() && reply.status() == kFinished) {
      Status(GoodImageText());
      step = kUpgradeFinished;
      if (!Wait(1000)) return;
      worker_.mcuMode = MCU_MODE_IAP;
      Status(QStringLiteral("DataLength==65"));
      Wait(500);
    } else if (reply.valid() && reply.status() == kCheckFailed) {
      // The loader rejected the image it received: say so, not just that a report came.
      checkFailed();
    } else if (reply.complete()) {
      step = kUpgradeNone;
      Status(QStringLiteral("DataLength==65"));
      SetResult(JobResult::Kind::Unconfirmed, QStringLiteral("DataLength==65"));
      Wait(500);
    } else {
      step = kUpgradeNone;
      Status(QStringLiteral("DataLength!=65"));
      SetResult(JobResult::Kind::Unconfirmed, QStringLiteral("DataLength!=65"));
    }
  };
  auto finalCheck = [&] {
    if (!Wait(500)) return;
    decide(AwaitLoaderReport(CMD_UPGRADE_DATA, {kFinished, kCheckFailed}));
  };
  // The loader's report on the image can come while the tool has given up
  // waiting for the last packet's answer (a busy machine) and is about to send
  // that packet again: it is then among the reports dropped before the
  // request. Lost there, the outcome would never be known.
  std::optional<Reply> droppedVerdict;
  auto keepVerdict = [&](const Reply& stale) {
    if (stale.valid() && (stale.status() == kFinished || stale.status() == kCheckFailed)) droppedVerdict = stale;
  };

  for (;;) {
    switch (step.load()) {
      case kUpgradeStart: {
        Range(PacketCount(size));
        upgradePacketNo = 0;
        Position(0);
        const Reply reply = link_.Request(CMD_UPGRADE_START, StartPayload(size, image->nameBytes), kAttempts, mayContinue);
        nameRefused = reply.valid() && reply.status() == kNameMismatch;
        if (reply.valid() && reply.status() == kAccepted) {
          Status(QCoreApplication::translate("Firmware", "...Check firmware is OK!!!"));
          step = kUpgradeHeader;
          headerOffset = 0;
          upgradePacketNo = 0;
          dataOffset = kHeaderSize;
          failures = 0;
          Wait(1000);
        } else if (reply.valid() && reply.status() == kNameMismatch) {
          Status(
              NameMismatchText());
          if (Wait(1000)) startHeaderFailure();
        } else {
          startHeaderFailure();
        }
        break;
      }
      case kUpgradeHeader: {
        const int length = std::min(kHeaderPiece, kHeaderSize - headerOffset);
        std::vector<uint8_t> piece(static_cast<size_t>(length), kHeaderPad);
        for (int i = 0; i < length; ++i) {
          const uint32_t at = headerOffset + static_cast<uint32_t>(i);
          if (at < size) piece[static_cast<size_t>(i)] = bytes[at];
        }
        const Reply reply = link_.Request(CMD_UPGRADE_HEADER, piece, kAttempts, mayContinue);
        if (!reply.valid() || reply.status() != kAccepted) {
          startHeaderFailure();
          break;
        }
        ++upgradePacketNo;
        Position(upgradePacketNo.load());
        headerOffset = static_cast<uint16_t>(headerOffset + length);
        if (headerOffset < kHeaderSize) break;
        // The loader erases the application area, then says it is ready.
        const Reply ready = AwaitLoaderReport(CMD_UPGRADE_HEADER, {kReady});
        if (ready.valid() && ready.status() == kReady) {
          upgradePacketNo = 0;
          step = kUpgradeData;
          Status(QCoreApplication::translate("Firmware", "Updating firmware..., Please ensure stable USB power!!"));
          Wait(2000);
        } else {
          // Without its ready report the loader takes no data: the transfer
          // ends, and the converter stays in its loader until it is upgraded.
          // (A reset, the worker's stop or a removal ended the wait: nothing to say.)
          step = kUpgradeNone;
          if (mayContinue()) {
            Status(NotReadyText());
            SetResult(JobResult::Kind::NoAnswer, NotReadyText());
          }
        }
        break;
      }
      case kUpgradeData: {
        if (dataOffset >= size) {   // nothing past the header block
          finalCheck();
          break;
        }
        const auto k = static_cast<uint8_t>(std::min<uint32_t>(kDataPiece, size - dataOffset));
        const uint16_t seq = upgradePacketNo.load();
        std::vector<uint8_t> payload(2 + static_cast<size_t>(k));
        payload[0] = static_cast<uint8_t>(seq >> 8);
        payload[1] = static_cast<uint8_t>(seq & 0xFF);
        std::copy_n(bytes.begin() + dataOffset, k, payload.begin() + 2);
        droppedVerdict.reset();
        Reply reply = link_.Request(CMD_UPGRADE_DATA, payload, kAttempts, mayContinue, keepVerdict);
        if (droppedVerdict) {
          decide(*droppedVerdict);
          break;
        }
        // The loader echoes the sequence number of the packet it accepted. An
        // acceptance of an earlier packet is a late answer to a packet that
        // was sent again (it came after this one was sent, too late to be
        // dropped before): it is passed over, and this packet's own answer is
        // read after it.
        for (int passed = 0; passed < kMostPassedOver && AcceptsEarlierPacket(reply, seq); ++passed)
          reply = link_.Await(CMD_UPGRADE_DATA, kAttempts, mayContinue);
        if (!reply.valid() || AcceptsEarlierPacket(reply, seq)) {
          dataFailure();
          break;
        }
        const uint8_t* p = reply.payload();
        const auto deviceSeq = static_cast<uint16_t>(p[1] << 8 | p[2]);
        switch (reply.status()) {
          case kAccepted:
            ++upgradePacketNo;
            showDataProgress();
            dataOffset += k;
            lastLength = k;
            Status(QCoreApplication::translate("Firmware", "Bytes transmitted =%1").arg(dataOffset));
            if (dataOffset >= size) finalCheck();
            break;
          case kFinished:
            step = kUpgradeNone;
            Status(AutoRestartText());
            SetResult(JobResult::Kind::Succeeded, AutoRestartText(), kFinished);
            Position(0);
            Wait(1000);
            break;
          case kCheckFailed:
            checkFailed();
            break;
          case kPacketError: {
            Status(QCoreApplication::translate("Firmware", "Package error!"));
            // Where the device wants to go on. An offset outside the image's
            // data would read past the image: it is not followed.
            uint32_t next = dataOffset;
            if (reply.length() == 7) {
              next = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[4]) << 16 |
                     static_cast<uint32_t>(p[5]) << 8 | p[6];
            } else if (deviceSeq < seq) {
              next = dataOffset - lastLength;
            } else if (deviceSeq > seq) {
              next = dataOffset + lastLength;
            }
            if (next >= kHeaderSize && next <= size) {
              dataOffset = next;
              upgradePacketNo = deviceSeq;
              showDataProgress();
            }
            break;
          }
          default:
            // The same packet again, but not for ever: a loader that answers
            // every repeat with a status of its own counts against the
            // step's failure limit.
            dataFailure();
            break;
        }
        break;
      }
      case kUpgradeFinished:
        Status(SuccessText());
        SetResult(JobResult::Kind::Succeeded, SuccessText(), kFinished);
        step = kUpgradeNone;
        break;
      default:
        break;
    }
    // A reset, the worker's stop or the device's removal ends the transfer.
    const bool goOn = worker_.runState() == kRunUpgrade && step.load() != kUpgradeNone &&
                      Wait(kPassPauseMs) && link_.deviceOpen();
    if (!goOn) {
      // Once the loader has reported a good image the upgrade has succeeded,
      // even when the device restarts into it (and leaves the bus) right away.
      if (step.load() == kUpgradeFinished) {
        Status(SuccessText());
        SetResult(JobResult::Kind::Succeeded, SuccessText(), kFinished);
      }
      step = kUpgradeNone;
      return DeviceWorker::kPauseDefault;
    }
  }
}

}  // namespace dalvo
