#pragma once
// The firmware transfer into the device's loader, on the device worker (the job
// of run state 1, run once the hand-over has found the loader): the start packet
// with size and file name, the image's first 128 bytes in three pieces, the rest
// in numbered data packets, and the final check.
//
// The window hands over the image and the name before it sets run state 1; the
// job takes its own reference to them, so a later start cannot change the bytes
// of a transfer that is still winding down.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

#include "device/job_result.h"

namespace dalvo {

class DeviceLink;
class DeviceWorker;
struct Reply;

// Steps of the transfer (the worker's upgradeStep).
enum UpgradeStep : uint8_t {
  kUpgradeNone = 0,
  kUpgradeStart = 1,
  kUpgradeHeader = 2,
  kUpgradeData = 3,
  kUpgradeFinished = 4,
};

class UpgradeJob {
 public:
  // How the job reports; called on the worker thread (implementations post to
  // the window).
  struct Reporter {
    std::function<void(const QString&)> status;    // replaces the status text
    std::function<void(int maximum)> progressRange;
    std::function<void(int position)> progressPos;
  };

  static constexpr int kHeaderSize = 128;
  static constexpr int kHeaderPiece = 60;
  static constexpr int kDataPiece = 58;
  static constexpr int kHeaderPieces = (kHeaderSize + kHeaderPiece - 1) / kHeaderPiece;   // 3
  // Bytes past the end of an image shorter than the header block: erased flash.
  static constexpr uint8_t kHeaderPad = 0xFF;

  UpgradeJob(DeviceLink& link, DeviceWorker& worker, Reporter reporter);

  // The image and the file name bytes (NUL included) of the next transfer.
  void SetImage(std::vector<uint8_t> image, QByteArray nameBytes);

  // The transfer; runs until it ends and returns the worker's usual pause.
  int RunUpgrade();
  // How the last transfer ended (kind Stopped while one runs, until it ends
  // otherwise). Read it after the job has returned.
  JobResult result() const;

  // Sequence number of the next data packet (and count of header pieces in step 2).
  std::atomic<uint16_t> upgradePacketNo{0};

  // Packets a transfer of `size` bytes sends when nothing is repeated: the three
  // header pieces and the data packets. The progress bar runs to this value.
  static int PacketCount(uint32_t size);

  // Payload of the start packet: size (little-endian), then the name bytes.
  static std::vector<uint8_t> StartPayload(uint32_t size, const QByteArray& nameBytes);

  static QString TimeoutText();
  static QString GoodImageText();   // the loader reported a good image
  static QString SuccessText();
  static QString AutoRestartText();    // "Upgrade successful! It will auto restart and run!"
  static QString NameMismatchText();   // the loader refused the file name
  static QString CheckFailedText();    // the start of the text of an image that failed its check
  // The loader never said it was ready for the data: the converter stays in it.
  static QString NotReadyText();

 private:
  struct Image {
    std::vector<uint8_t> bytes;
    QByteArray nameBytes;
  };
  void Status(const QString& text) const;
  void SetResult(JobResult::Kind kind, const QString& text, int deviceStatus = -1);
  void Range(int maximum) const;
  void Position(int position) const;
  bool Wait(int ms);   // a pause that a reset or the worker's stop cuts short
  // A valid data answer that accepts a packet sent before the one numbered seq.
  static bool AcceptsEarlierPacket(const Reply& reply, uint16_t seq);
  // The first report the loader sends by itself: valid answers with a status
  // other than the given verdicts are late answers to packets and passed over.
  Reply AwaitLoaderReport(uint8_t command, std::initializer_list<uint8_t> verdicts);

  DeviceLink& link_;
  DeviceWorker& worker_;
  Reporter reporter_;
  std::mutex imageMutex_;
  std::shared_ptr<const Image> image_;
  mutable std::mutex resultMutex_;
  JobResult result_;
};

}  // namespace dalvo
