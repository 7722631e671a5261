/*
 * Writes and reads the serial and general settings group, and keeps the shared settings record in
 * AppState in step with the window. The two address edits store their value into that record at
 * each text change, under serialMutex, because other threads read it. A send builds a record from
 * the controls on top of the shared one and publishes it. It then stores the record in file mode
 * or writes it to the device. A read corrects the record, publishes it and sets the controls;
 * their programmatic changes run the address handlers again, so the shared record also ends with
 * what the edits show. The function check boxes enable or disable the controls of the groups they
 * switch.
 */
#include "config/ui/serial_settings_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <mutex>

#include "common/decimal_text.h"
#include "common/pacing.h"
#include "config/serial_setting.h"
#include "config/settings_common.h"
#include "config/config_target.h"
#include "config/settings_exchange.h"
#include "config/ui/config_controls.h"
#include "device/app_state.h"
#include "device/device_link.h"
#include "device/frame.h"
#include "device/ui/controls.h"
#include "device/ui/window_context.h"

namespace dalvo {

using namespace config;

namespace {
constexpr int kDirection = 1020, kRs485Address = 1021, kBaudRate = 1022, kStopBits = 1043,
              kParity = 1044, kBaseAddress = 1045, kDmxAddress = 1102, kChannelMode = 1103,
              kRefreshRate = 1119;
constexpr int kModbusEnable = 1070, kMidiEnable = 1071, kSwitchEnable = 1072, kMasterEnable = 1073,
              kDmxEnable = 1074;
}  // namespace

SerialSettingsUi::SerialSettingsUi(WindowContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
  QWidget* w = ctx_.window;
  connect(MustCtl<QPushButton>(w, 1053), &QPushButton::clicked, this, &SerialSettingsUi::OnBnClickedSendSerial);
  connect(MustCtl<QPushButton>(w, 1059), &QPushButton::clicked, this, &SerialSettingsUi::OnBnClickedReadSerial);
  // clicked is raised only by the user, not by setChecked, so a read enables the groups itself.
  connect(MustCtl<QCheckBox>(w, kModbusEnable), &QCheckBox::clicked, this,
          &SerialSettingsUi::OnBnClickedModbusEnable);
  connect(MustCtl<QCheckBox>(w, kSwitchEnable), &QCheckBox::clicked, this,
          &SerialSettingsUi::OnBnClickedSwitchInputEnable);
  connect(MustCtl<QCheckBox>(w, kMasterEnable), &QCheckBox::clicked, this,
          &SerialSettingsUi::OnBnClickedMasterEnable);
  // textChanged is raised for program-set text too, so SetEditText in a read also runs these
  // handlers.
  connect(MustCtl<QLineEdit>(w, kRs485Address), &QLineEdit::textChanged, this,
          &SerialSettingsUi::OnEnChangeRs485Address);
  connect(MustCtl<QLineEdit>(w, kDmxAddress), &QLineEdit::textChanged, this,
          &SerialSettingsUi::OnEnChangeDmxAddress);
  // 1074 follows the model of the device (its gating), not the user.
  if (ctx_.unsaved)
    ctx_.unsaved->WatchControls(UnsavedChanges::Area::SerialSettings, w,
                                {kDirection, kRs485Address, kBaudRate, kStopBits, kParity, kBaseAddress, kDmxAddress,
                                 kChannelMode, kRefreshRate, kModbusEnable, kMidiEnable, kSwitchEnable,
                                 kMasterEnable});
}

QString SerialSettingsUi::BaseAddressRangeText() {
  return tr("The Modbus register base address must be a number within 0~65535!");
}

// These ids are the three keys' start, command and scene lists, plus the switch group's send and
// read buttons.
void SerialSettingsUi::EnableSwitchControls(bool enable) {
  EnableControls(ctx_.window,
                 {1046, 1030, 1031, 1047, 1036, 1037, 1048, 1038, 1039, 1058, 1060, 1109, 1110, 1111, 1112,
                  1113, 1114},
                 enable);
}

void SerialSettingsUi::EnableStreamControls(bool enable) {
  EnableControls(ctx_.window, {1033, 1034, 1016, 1040, 1049, 1041, 1014, 1055, 1061, 1051, 1050}, enable);
}

// 1045 is the base-address edit, 1121..1125 are the Modbus master edits and list, and 1115 and
// 1126 are that group's send and read buttons.
void SerialSettingsUi::EnableModbusControls(bool enable) {
  EnableControls(ctx_.window, {1045, 1121, 1122, 1123, 1124, 1125, 1115, 1126}, enable);
}

void SerialSettingsUi::OnBnClickedModbusEnable() {
  EnableModbusControls(MustCtl<QCheckBox>(ctx_.window, kModbusEnable)->isChecked());
}

void SerialSettingsUi::OnBnClickedSwitchInputEnable() {
  EnableSwitchControls(MustCtl<QCheckBox>(ctx_.window, kSwitchEnable)->isChecked());
}

void SerialSettingsUi::OnBnClickedMasterEnable() {
  EnableStreamControls(MustCtl<QCheckBox>(ctx_.window, kMasterEnable)->isChecked());
}

void SerialSettingsUi::OnEnChangeRs485Address() {
  QLineEdit* edit = MustCtl<QLineEdit>(ctx_.window, kRs485Address);
  const AddressRule rule = Rs485AddressRule(edit->text());
  {
    std::lock_guard lock(ctx_.state->serialMutex);
    ctx_.state->serialSetting.rs485Address = static_cast<uint8_t>(rule.value);
  }
  // The new text raises textChanged again, so this handler runs once more on it.
  if (rule.resetText) ReplaceTypedText(edit, QStringLiteral("1"));
}

void SerialSettingsUi::OnEnChangeDmxAddress() {
  QLineEdit* edit = MustCtl<QLineEdit>(ctx_.window, kDmxAddress);
  const AddressRule rule = DmxAddressRule(edit->text());
  {
    std::lock_guard lock(ctx_.state->serialMutex);
    ctx_.state->serialSetting.dmxAddress = rule.value;
  }
  if (rule.resetText) ReplaceTypedText(edit, QStringLiteral("1"));
}

void SerialSettingsUi::OnBnClickedSendSerial() {
  if (!ctx_.TargetGuard()) return;
  ctx_.pacing->Pause(50);
  QWidget* w = ctx_.window;

  // The base address goes to the device as 16 bits: a text that is no number in
  // that range is refused rather than cut.
  const QString baseText = MustCtl<QLineEdit>(w, kBaseAddress)->text();
  // This check comes before the record is built, so a refused text changes nothing in the shared
  // state.
  if (!IsDecimalInRange(baseText, 65535)) {
    ctx_.Message(BaseAddressRangeText());
    return;
  }

  MySerialSetting record;
  {
    std::lock_guard lock(ctx_.state->serialMutex);
    record = ctx_.state->serialSetting;   // keeps the reserved bytes of the last read
  }
  record.rs485Address = static_cast<uint8_t>(ParseDecimalLong(MustCtl<QLineEdit>(w, kRs485Address)->text()));
  record.dmxAddress = DmxAddressForWrite(MustCtl<QLineEdit>(w, kDmxAddress)->text());
  // The baud rate is parsed from the list's text, so the list's entries must be decimal numbers.
  record.baudRate = static_cast<uint32_t>(ParseDecimalLong(MustCtl<QComboBox>(w, kBaudRate)->currentText()));
  uint8_t flags = 0;
  if (MustCtl<QComboBox>(w, kDirection)->currentIndex() == 1) flags |= kFlagDmxReceive;
  // 1074 is read here even though it is not watched for unsaved changes.
  if (MustCtl<QCheckBox>(w, kDmxEnable)->isChecked()) flags |= kFlagDmx;
  if (MustCtl<QCheckBox>(w, kModbusEnable)->isChecked()) flags |= kFlagModbus;
  if (MustCtl<QCheckBox>(w, kSwitchEnable)->isChecked()) flags |= kFlagSwitch;
  if (MustCtl<QCheckBox>(w, kMidiEnable)->isChecked()) flags |= kFlagMidi;
  if (MustCtl<QCheckBox>(w, kMasterEnable)->isChecked()) flags |= kFlagMaster;
  record.flags = flags;
  record.stopBits = static_cast<uint8_t>(MustCtl<QComboBox>(w, kStopBits)->currentIndex());
  record.parity = static_cast<uint8_t>(MustCtl<QComboBox>(w, kParity)->currentIndex());
  record.modbusBaseAddress = static_cast<uint16_t>(ParseDecimalLong(baseText));
  record.dmxChannelMode = static_cast<uint8_t>(MustCtl<QComboBox>(w, kChannelMode)->currentIndex());

  QLineEdit* refresh = MustCtl<QLineEdit>(w, kRefreshRate);
  const int32_t rate = ParseDecimalLong(refresh->text());
  // Out of range, including an empty text, the record takes kRefreshRateMax, the edit is reset to
  // it and a message is shown, but the write still goes on.
  if (rate < kRefreshRateMin || rate > kRefreshRateMax) {
    record.dmxRefreshRate = kRefreshRateMax;
    SetEditText(refresh, QString::number(kRefreshRateMax));
    ctx_.Message(tr("DMX refresh rate range:12~43Hz"));
  } else {
    record.dmxRefreshRate = static_cast<uint8_t>(rate);
  }

  {
    std::lock_guard lock(ctx_.state->serialMutex);
    // The record is published before the write, so the shared record and the flags mirror hold the
    // new values even when the write is refused or only stored.
    ctx_.state->serialSetting = record;
    ctx_.state->serialFlags = record.flags;
  }
  SettingsRecords stored;
  stored.serial = record;
  if (StoreInConfiguration(ctx_, target, SettingsGroup::Serial, stored)) return;
  // A refused write sets no status here.
  if (WriteAccepted(WriteSerialRecord(*ctx_.link, record))) {
    ctx_.MarkSaved(UnsavedChanges::Area::SerialSettings);
    ctx_.SetStatus(WriteSuccessText(SettingsGroup::Serial));
  }
}

void SerialSettingsUi::OnBnClickedReadSerial() {
  if (!ctx_.TargetGuard()) return;
  ctx_.pacing->Pause(50);
  QWidget* w = ctx_.window;

  SettingsRecords got;
  int error = ReadGroupFromTarget(target, *ctx_.link, SettingsGroup::Serial, &got);
  MySerialSetting record = got.serial;
  if (error == 0) {
    // A corrected record still fills the controls; error 6 only turns the final status into the
    // failure text, which replaces the done text set below.
    if (CorrectReadRecord(record)) error = 6;
    const bool dmxOn = record.flags & kFlagDmx;
    // A mode outside 0..4, or any mode while DMX512 is off, becomes 0.
    if (!dmxOn || record.dmxChannelMode > 4) record.dmxChannelMode = 0;
    {
      std::lock_guard lock(ctx_.state->serialMutex);
      ctx_.state->serialSetting = record;
      ctx_.state->serialFlags = record.flags;
    }

    MustCtl<QComboBox>(w, kDirection)->setCurrentIndex(record.flags & kFlagDmxReceive ? 1 : 0);
    const bool modbus = record.flags & kFlagModbus;
    MustCtl<QCheckBox>(w, kModbusEnable)->setChecked(modbus);
    // setChecked raises no clicked, so each group is switched here to match its box.
    EnableModbusControls(modbus);
    const bool switches = record.flags & kFlagSwitch;
    MustCtl<QCheckBox>(w, kSwitchEnable)->setChecked(switches);
    EnableSwitchControls(switches);
    MustCtl<QCheckBox>(w, kMidiEnable)->setChecked(record.flags & kFlagMidi);
    const bool master = record.flags & kFlagMaster;
    MustCtl<QCheckBox>(w, kMasterEnable)->setChecked(master);
    EnableStreamControls(master);

    QComboBox* mode = MustCtl<QComboBox>(w, kChannelMode);
    SelectIndex(mode, record.dmxChannelMode);
    // This runs after EnableSwitchControls: with DMX512 on, the six scene lists are enabled again
    // even when switch input left them disabled.
    if (dmxOn) EnableControls(w, {1109, 1110, 1111, 1112, 1113, 1114}, true);
    SetEditText(MustCtl<QLineEdit>(w, kRefreshRate), QString::number(record.dmxRefreshRate));
    // The channel mode handler of the command list stores the mode and relabels
    // the list's DMX ranges.
    emit mode->activated(mode->currentIndex());

    SelectIndex(MustCtl<QComboBox>(w, kStopBits), record.stopBits);
    SelectIndex(MustCtl<QComboBox>(w, kParity), record.parity);
    SetEditText(MustCtl<QLineEdit>(w, kBaseAddress), QString::number(record.modbusBaseAddress));
    // This runs OnEnChangeRs485Address, which stores the shown value back into the shared record.
    SetEditText(MustCtl<QLineEdit>(w, kRs485Address), QString::number(record.rs485Address));
    // The record keeps the start address minus one, so a stored 0 shows as 1.
    SetEditText(MustCtl<QLineEdit>(w, kDmxAddress), QString::number(record.dmxAddress + 1));

    // A baud rate index outside the list keeps the current selection.
    SelectIndex(MustCtl<QComboBox>(w, kBaudRate), BaudRateIndex(record.baudRate));
    ctx_.MarkSaved(UnsavedChanges::Area::SerialSettings);
    ctx_.SetStatus(ReadDoneText(target, SettingsGroup::Serial));
  }
  if (error != 0)
    ctx_.SetStatus(ReadFailedText(SettingsGroup::Serial, error));
}

}  // namespace dalvo
