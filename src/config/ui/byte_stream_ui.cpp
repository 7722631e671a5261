/*
 * Drives the DMX-to-serial byte stream part of the window. It keeps the field rules of the sync
 * head, channel totals, interval and channel-value edits, and moves the controls to and from its
 * MyDmxToUart record. The constructor wires each control to its handler and, when unsaved-change
 * tracking exists, registers the fields that count as changes. Set and Create both build the
 * record with FillRecordFromControls. Set then stores the record in a configuration or writes it
 * to the device, Read fills the controls from the device's answer, and Create writes the typed
 * values into the shared DMX image and shows the packet built from the record and that image.
 */
#include "config/ui/byte_stream_ui.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <cstring>

#include "cmdlist/ui/hex_text_ui.h"
#include "common/decimal_text.h"
#include "common/pacing.h"
#include "config/settings_common.h"
#include "config/config_target.h"
#include "config/settings_exchange.h"
#include "config/ui/config_controls.h"
#include "device/app_state.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame.h"
#include "device/ui/controls.h"
#include "device/ui/window_context.h"

namespace dalvo {

using namespace config;

namespace {
// Control numbers of the byte stream controls, looked up in the window through MustCtl.
constexpr int kPacketOut = 1013, kInterval = 1014, kTotal = 1016, kSyncHead = 1033, kStartChannel = 1034,
              kCheckMode = 1040, kSendMode = 1041, kStartByte = 1049, kChannelValues = 1050,
              kRange = 1057;

QString SyncHeadTooLongText() {
  return QCoreApplication::translate("ByteStream", "The synchronization header cannot exceed 8 bytes!!");
}
}  // namespace

ByteStreamUi::ByteStreamUi(WindowContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
  QWidget* w = ctx_.window;
  connect(MustCtl<QLineEdit>(w, kSyncHead), &QLineEdit::textChanged, this, &ByteStreamUi::OnEnChangeSyncHead);
  connect(MustCtl<QLineEdit>(w, kTotal), &QLineEdit::textChanged, this, &ByteStreamUi::OnEnChangeTotalChannels);
  connect(MustCtl<QComboBox>(w, kStartChannel), &QComboBox::activated, this,
          &ByteStreamUi::OnCbnSelchangeStartChannel);
  connect(MustCtl<QLineEdit>(w, kInterval), &QLineEdit::textChanged, this, &ByteStreamUi::OnEnChangeSendInterval);
  connect(MustCtl<QLineEdit>(w, kChannelValues), &QLineEdit::textChanged, this,
          &ByteStreamUi::OnEnChangeChannelValues);
  connect(MustCtl<QPushButton>(w, 1055), &QPushButton::clicked, this, &ByteStreamUi::OnBnClickedSetDmxToUart);
  connect(MustCtl<QPushButton>(w, 1061), &QPushButton::clicked, this, &ByteStreamUi::OnBnClickedReadDmxToUart);
  connect(MustCtl<QPushButton>(w, 1051), &QPushButton::clicked, this, &ByteStreamUi::OnBnClickedCreateByteStream);
  // Only these seven controls count as changes of the ByteStream area; the channel values and the
  // packet output do not.
  if (ctx_.unsaved)
    ctx_.unsaved->WatchControls(UnsavedChanges::Area::ByteStream, w,
                                {kSyncHead, kStartChannel, kTotal, kCheckMode, kStartByte, kSendMode, kInterval});
}

bool ByteStreamUi::CutAtIllegalCharacter(int editId) {
  // Putting the text back runs the edit's rule again on the cut text.
  return config::CutAtIllegalCharacter(MustCtl<QLineEdit>(ctx_.window, editId));
}

void ByteStreamUi::OnEnChangeSyncHead() {
  QLineEdit* edit = MustCtl<QLineEdit>(ctx_.window, kSyncHead);
  // An empty head is left alone so the field can be cleared.
  if (edit->text().isEmpty()) return;
  if (CutAtIllegalCharacter(kSyncHead)) return;
  const QString text = edit->text();
  uint8_t count = 0;
  std::array<uint8_t, kCmdAreaSize> area{};
  // Only the packed byte count decides; a head packing to more than kMaxSyncHead bytes loses its
  // last character.
  const int total = PackCommandText(ctx_, text, count, area);
  if (total > kMaxSyncHead) {
    // Putting the shorter text back runs this rule again, so a pasted head loses
    // one character per run until it fits.
    edit->setText(text.left(text.size() - 1));
    ctx_.Message(SyncHeadTooLongText());
  }
}

void ByteStreamUi::OnEnChangeTotalChannels() {
  QWidget* w = ctx_.window;
  ApplyTotalChannelsRule(MustCtl<QComboBox>(w, kStartChannel), MustCtl<QLineEdit>(w, kTotal),
                         MustCtl<QLineEdit>(w, kRange));
}

void ByteStreamUi::OnCbnSelchangeStartChannel() {
  QWidget* w = ctx_.window;
  ApplyStartChannelRule(MustCtl<QComboBox>(w, kStartChannel), MustCtl<QLineEdit>(w, kTotal),
                        MustCtl<QLineEdit>(w, kRange));
}

void ByteStreamUi::OnEnChangeSendInterval() {
  // Only a message is shown; the text stays as typed, and FillRecordFromControls reads whatever it
  // holds.
  if (IntervalOutOfRange(MustCtl<QLineEdit>(ctx_.window, kInterval)->text()))
    ctx_.Message(tr("The interval between sending commands must be within 1ms~10000ms"));
}

// Only the cut at an illegal character applies here; the values are parsed when the stream is
// created.
void ByteStreamUi::OnEnChangeChannelValues() { CutAtIllegalCharacter(kChannelValues); }

bool ByteStreamUi::FillRecordFromControls() {
  QWidget* w = ctx_.window;
  // The head is read over the record's head field, so that after a failed read
  // the field keeps its previous content, and bytes past the head stay as they are.
  ByteList head;
  head.count = dmxToUart_.headLength;
  std::memcpy(head.bytes.data(), dmxToUart_.head, sizeof dmxToUart_.head);
  ParseHexBytes(ctx_, MustCtl<QLineEdit>(w, kSyncHead)->text(), head);
  if (head.count > kMaxSyncHead) {
    // Only a head too long for the command reader can get past the field's
    // rule; the record cannot carry it.
    ctx_.Message(SyncHeadTooLongText());
    return false;
  }
  dmxToUart_.headLength = head.count;
  std::memcpy(dmxToUart_.head, head.bytes.data(), sizeof dmxToUart_.head);

  // The start channel comes from the combo's text, while the read selects the combo by index
  // startChannel - 1.
  dmxToUart_.startChannel = ParseDecimalU16(MustCtl<QComboBox>(w, kStartChannel)->currentText());
  dmxToUart_.totalChannels = ParseDecimalU16(MustCtl<QLineEdit>(w, kTotal)->text());
  dmxToUart_.sendInterval = ParseDecimalU16(MustCtl<QLineEdit>(w, kInterval)->text());
  dmxToUart_.checkMode = static_cast<uint8_t>(MustCtl<QComboBox>(w, kCheckMode)->currentIndex());
  // startByte is kept one above the combo index, which the read undoes with startByte - 1.
  dmxToUart_.startByte = static_cast<uint8_t>(MustCtl<QComboBox>(w, kStartByte)->currentIndex() + 1);
  dmxToUart_.sendMode = static_cast<uint8_t>(MustCtl<QComboBox>(w, kSendMode)->currentIndex());
  return true;
}

void ByteStreamUi::OnBnClickedSetDmxToUart() {
  if (!ctx_.TargetGuard()) return;
  // The worker is set idle and 50 ms pass before the record is built and any request is made.
  ctx_.worker->SetRunState(kRunIdle);
  ctx_.pacing->Pause(50);
  if (!FillRecordFromControls()) return;
  SettingsRecords stored;
  stored.stream = dmxToUart_;
  // A true return ends the handler before anything is written to the device.
  if (StoreInConfiguration(ctx_, target, SettingsGroup::ByteStream, stored)) return;
  // A missing or refused answer leaves the status line and the unsaved mark unchanged.
  if (WriteAccepted(WriteStreamRecord(*ctx_.link, dmxToUart_))) {
    ctx_.MarkSaved(UnsavedChanges::Area::ByteStream);
    ctx_.SetStatus(WriteSuccessText(SettingsGroup::ByteStream));
  }
}

void ByteStreamUi::OnBnClickedReadDmxToUart() {
  if (!ctx_.TargetGuard()) return;
  ctx_.worker->SetRunState(kRunIdle);
  ctx_.pacing->Pause(50);
  QWidget* w = ctx_.window;

  SettingsRecords got;
  // got.stream is copied out even on an error; it is used only when the error is 0.
  int error = ReadGroupFromTarget(target, *ctx_.link, SettingsGroup::ByteStream, &got);
  const MyDmxToUart r = got.stream;
  if (error == 0) {
    // The hex text shows at most kHeadField bytes; a length above kMaxSyncHead is still shown but
    // ends the read as error 1.
    const int headLength = std::min<int>(r.headLength, kHeadField);
    if (r.headLength > kMaxSyncHead) error = 1;
    SetEditText(MustCtl<QLineEdit>(w, kSyncHead), FormatHexBytes(r.head, headLength));
    // A failed check sets error 1, but the remaining controls are still filled, so one bad field
    // does not hide the others.
    if (!SelectIndex(MustCtl<QComboBox>(w, kStartChannel), r.startChannel - 1)) error = 1;
    // Setting the total runs its rule, which brings a total past channel 512
    // down to the largest that fits and writes the channel range.
    SetEditText(MustCtl<QLineEdit>(w, kTotal), QString::number(r.totalChannels));
    // For example start 500 with total 20 reaches 520, above 513, so error 1; start 1 with total
    // 512 reaches exactly 513 and passes.
    if (r.totalChannels == 0 || r.startChannel + r.totalChannels > 513) error = 1;
    if (!SelectIndex(MustCtl<QComboBox>(w, kCheckMode), r.checkMode)) error = 1;
    if (!SelectIndex(MustCtl<QComboBox>(w, kStartByte), r.startByte - 1)) error = 1;
    if (!SelectIndex(MustCtl<QComboBox>(w, kSendMode), r.sendMode)) error = 1;
    SetEditText(MustCtl<QLineEdit>(w, kInterval), QString::number(r.sendInterval));
    // What the window shows is what the device holds, as far as it can show it.
    ctx_.MarkSaved(UnsavedChanges::Area::ByteStream);
    // An error 1 from the field checks still ends in the failed text with "Err=1", after the
    // controls and the saved mark were set.
    if (error == 0) {
      ctx_.SetStatus(ReadDoneText(target, SettingsGroup::ByteStream));
      return;
    }
  }
  ctx_.SetStatus(ReadFailedText(SettingsGroup::ByteStream, error));
}

void ByteStreamUi::OnBnClickedCreateByteStream() {
  QWidget* w = ctx_.window;
  if (!FillRecordFromControls()) return;

  // Typed channel values go into the DMX image from the start channel on, as
  // far as channel 512.
  ByteList values;
  const int v = ParseHexBytes(ctx_, MustCtl<QLineEdit>(w, kChannelValues)->text(), values);
  // The first value goes to image index start channel minus 1; for example with start 10, three
  // values land at indexes 9 to 11. A start channel of 0 makes the first value's index -1, so that
  // value is skipped.
  const int first = dmxToUart_.startChannel - 1;
  for (int i = 0; i < v; ++i) {
    const int index = first + i;
    if (index < 0) continue;
    if (index >= 512) break;
    // The values are stored into the shared state's DMX image, so they stay there after the packet
    // is built.
    ctx_.state->dmx[static_cast<std::size_t>(index)].store(values.bytes[static_cast<std::size_t>(i)]);
  }
  // The packet is built from the record as just filled and from the whole image, typed values
  // included.
  const std::vector<uint8_t> packet = BuildStreamPacket(dmxToUart_, ctx_.state->dmx);
  MustCtl<QLineEdit>(w, kPacketOut)->setText(FormatHexBytes(packet.data(), static_cast<int>(packet.size())));
}

}  // namespace dalvo
