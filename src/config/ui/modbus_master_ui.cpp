/*
 * Writes and reads the Modbus master group. A send checks the fields in order and stores each one
 * in modbusMaster_ once it passes. A refused field therefore leaves the earlier fields updated and
 * the later ones as they were. The full record then goes into the configuration in file mode, or
 * to the device. A read takes the record from the configuration or the device, puts it into the
 * controls, marks the area saved and reports success or the error code.
 */
#include "config/ui/modbus_master_ui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "common/decimal_text.h"
#include "common/pacing.h"
#include "config/settings_common.h"
#include "config/config_target.h"
#include "config/settings_exchange.h"
#include "config/ui/config_controls.h"
#include "device/device_link.h"
#include "device/frame.h"
#include "device/ui/controls.h"
#include "device/ui/window_context.h"

namespace dalvo {

using namespace config;

namespace {
constexpr int kSlave = 1121, kStartRegister = 1122, kCount = 1123, kSendMode = 1124, kInterval = 1125;
}  // namespace

ModbusMasterUi::ModbusMasterUi(WindowContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
  QWidget* w = ctx_.window;
  connect(MustCtl<QPushButton>(w, 1115), &QPushButton::clicked, this, &ModbusMasterUi::OnBnClickedSendModbusMaster);
  connect(MustCtl<QPushButton>(w, 1126), &QPushButton::clicked, this, &ModbusMasterUi::OnBnClickedReadModbusMaster);
  // With no unsaved-changes tracker, the controls are not watched.
  if (ctx_.unsaved)
    ctx_.unsaved->WatchControls(UnsavedChanges::Area::ModbusMaster, w,
                                {kSlave, kStartRegister, kCount, kSendMode, kInterval});
}

QString ModbusMasterUi::IntervalRangeText() {
  return tr("The send interval must be within 0ms~65535ms!");
}

void ModbusMasterUi::OnBnClickedSendModbusMaster() {
  if (!ctx_.TargetGuard()) return;
  ctx_.pacing->Pause(50);
  QWidget* w = ctx_.window;

  // Each field is stored as soon as it has passed its check.
  const int32_t slave = ParseDecimalLong(MustCtl<QLineEdit>(w, kSlave)->text());
  // The range 0..255 fits the byte that the cast produces.
  if (slave < 0 || slave > 255) {
    ctx_.Message(tr("The Slave of address is too large！"));
    return;
  }
  modbusMaster_.slaveAddress = static_cast<uint8_t>(slave);
  const int32_t start = ParseDecimalLong(MustCtl<QLineEdit>(w, kStartRegister)->text());
  if (start < 0 || start > 65535) {
    ctx_.Message(tr("The start register is too large！"));
    return;
  }
  modbusMaster_.startRegister = static_cast<uint16_t>(start);
  const int32_t count = ParseDecimalLong(MustCtl<QLineEdit>(w, kCount)->text());
  if (count < 0 || count > kMaxRegisters) {
    ctx_.Message(tr("The number of registers shall not exceed 123."));
    return;
  }
  modbusMaster_.registerCount = static_cast<uint8_t>(count);
  modbusMaster_.sendMode = static_cast<uint8_t>(MustCtl<QComboBox>(w, kSendMode)->currentIndex());
  // The interval travels as 16 bits: a larger number is refused rather than cut.
  const int32_t interval = ParseDecimalLong(MustCtl<QLineEdit>(w, kInterval)->text());
  if (interval < 0 || interval > 65535) {
    ctx_.Message(IntervalRangeText());
    return;
  }
  modbusMaster_.sendIntervalMs = static_cast<uint16_t>(interval);
  // reserved is zeroed on every write.
  modbusMaster_.reserved = 0;
  SettingsRecords stored;
  stored.modbus = modbusMaster_;
  // In file mode the record is only stored, and nothing goes to the device.
  if (StoreInConfiguration(ctx_, target, SettingsGroup::Modbus, stored)) return;

  const Reply reply = WriteModbusRecord(*ctx_.link, modbusMaster_);
  // An incomplete reply ends the send with no status.
  if (!reply.complete()) return;
  if (WriteAccepted(reply)) ctx_.MarkSaved(UnsavedChanges::Area::ModbusMaster);
  // The status text comes from the reply even when the write was not accepted; only acceptance
  // marks the area saved.
  ctx_.SetStatus(ModbusWriteResultText(reply));
}

void ModbusMasterUi::OnBnClickedReadModbusMaster() {
  if (!ctx_.TargetGuard()) return;
  ctx_.pacing->Pause(50);
  QWidget* w = ctx_.window;

  SettingsRecords got;
  int error = ReadGroupFromTarget(target, *ctx_.link, SettingsGroup::Modbus, &got);
  const MyModbusMaster r = got.modbus;
  // got.modbus is copied on any outcome, but it is used only when the read returned 0.
  if (error == 0) {
    SetEditText(MustCtl<QLineEdit>(w, kSlave), QString::number(r.slaveAddress));
    SetEditText(MustCtl<QLineEdit>(w, kStartRegister), QString::number(r.startRegister));
    // A range that RegisterRangeTooLarge refuses shows count 1 and turns the read into error 1,
    // while the other fields are still filled.
    if (RegisterRangeTooLarge(r)) {
      SetEditText(MustCtl<QLineEdit>(w, kCount), QStringLiteral("1"));
      error = 1;
    } else {
      SetEditText(MustCtl<QLineEdit>(w, kCount), QString::number(r.registerCount));
    }
    // A send mode the list does not have leaves the list as it is.
    if (!SelectIndex(MustCtl<QComboBox>(w, kSendMode), r.sendMode)) error = 1;
    SetEditText(MustCtl<QLineEdit>(w, kInterval), QString::number(r.sendIntervalMs));
    // The area is marked saved even after error 1, because the controls were filled; error 1 still
    // ends in the failure status below.
    ctx_.MarkSaved(UnsavedChanges::Area::ModbusMaster);
    if (error == 0) {
      ctx_.SetStatus(ReadDoneText(target, SettingsGroup::Modbus));
      return;
    }
  }
  ctx_.SetStatus(ReadFailedText(SettingsGroup::Modbus, error));
}

}  // namespace dalvo
