/*
 * Wires the four device-wide buttons to handlers that each run one blocking request on the window
 * thread and write the outcome to the status field. Reset also cancels whatever job runs, before
 * any guard. Restore factory settings asks first and may let beforeFactoryReset take over, for
 * example for a backup, before FactoryReset sends the command.
 */
#include "firmware/ui/maintenance_ui.h"

#include <QPushButton>

#include "common/pacing.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/ui/controls.h"
#include "device/ui/user_dialogs.h"
#include "device/ui/window_context.h"
#include "firmware/maintenance.h"

namespace dalvo {

MaintenanceUi::MaintenanceUi(WindowContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
  // A button missing from the window is skipped, so the handler is simply not connected.
  auto wire = [this](int id, void (MaintenanceUi::*slot)()) {
    if (auto* b = Ctl<QPushButton>(ctx_.window, id)) connect(b, &QPushButton::clicked, this, slot);
  };
  wire(1001, &MaintenanceUi::OnBnClickedResetDevice);
  wire(1017, &MaintenanceUi::OnBnClickedReadMcuId);
  wire(1018, &MaintenanceUi::OnBnClickedReadMcuMode);
  wire(1062, &MaintenanceUi::OnBnClickedRestoreFactory);
}

void MaintenanceUi::OnBnClickedResetDevice() {
  // The cancel of every job: before any guard, so it works without a device too.
  ctx_.worker->upgradeStep = 0;
  ctx_.worker->SetRunState(kRunIdle);
  // Emitted before the device check, so listeners cancel pending work even when no device is open.
  emit resetRequested();
  if (!ctx_.link->deviceOpen()) {
    ctx_.Message(NoDeviceText());
    return;
  }
  // Let the worker leave its current exchange.
  ctx_.pacing->Pause(300);
  // If the run state is not idle after the pause, the worker has set it again. The busy message is
  // shown and the state is forced back to idle without restarting.
  if (ctx_.worker->runState() != kRunIdle) {
    ctx_.Message(BusyText());
    ctx_.worker->SetRunState(kRunIdle);
    return;
  }
  const Reply reply = ctx_.link->Request(CMD_RESTART, {}, kRestartAttempts);
  ctx_.SetStatus(RestartText(reply));
}

void MaintenanceUi::OnBnClickedReadMcuId() {
  if (!ctx_.BusyGuard()) return;
  ctx_.pacing->Pause(50);
  const Reply reply = ctx_.link->Request(CMD_READ_ID, {}, kIdentityAttempts);
  ctx_.SetStatus(McuIdText(reply));
}

void MaintenanceUi::OnBnClickedReadMcuMode() {
  if (!ctx_.BusyGuard()) return;
  ctx_.pacing->Pause(50);
  const Reply reply = ctx_.link->Request(CMD_READ_MODE, {}, kIdentityAttempts);
  // The upgrade's own record of the mode is not changed here.
  if (const auto text = McuModeText(reply)) ctx_.SetStatus(*text);
}

void MaintenanceUi::OnBnClickedRestoreFactory() {
  if (!ctx_.BusyGuard()) return;
  ctx_.pacing->Pause(100);
  const bool yes = ctx_.dialogs->AskYesNo(
      ctx_.window,
      tr("Are you sure you want to reset to factory settings? On the device, all configured parameters "
                     "and command lines will be lost!! You can read it out first, back it up, save it as a backup, "
                     "and then proceed with the operation!"),
      StandardCaption());
  if (!yes) return;
  // A hook that takes over must call proceed later, and FactoryReset(true) then checks the guard
  // again. Without a hook, or when it returns false, the reset goes on at once without a second
  // guard.
  if (beforeFactoryReset && beforeFactoryReset([this] { FactoryReset(true); })) return;
  FactoryReset(false);
}

void MaintenanceUi::FactoryReset(bool afterBackup) {
  // After a backup the device may have gone or be busy again.
  if (afterBackup && !ctx_.BusyGuard()) return;
  const Reply reply = ctx_.link->Request(CMD_FACTORY_RESET, {}, kFactoryResetAttempts);
  ctx_.SetStatus(FactoryResetText(reply));
}

}  // namespace dalvo
