/*
 * Drives the firmware upgrade group. Choosing a file checks it and stores its path and device
 * name. A start runs two timer waits: the first loads the image and hands it to the job, and the
 * second sets the worker's mode, step and run state. pending_ marks a start between its click and
 * that hand-over, and token_ voids the timer steps of a start that was cancelled or replaced. The
 * job reports status and progress by posting to the window.
 */
#include "firmware/ui/upgrade_ui.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "common/pacing.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/ui/controls.h"
#include "device/ui/user_dialogs.h"
#include "device/ui/window_context.h"
#include "firmware/firmware_image.h"

namespace dalvo {
namespace {

// The lambdas capture ctx by reference, so the context must outlive the job. Each one posts,
// because the job calls it from the worker.
UpgradeJob::Reporter MakeReporter(WindowContext& ctx) {
  UpgradeJob::Reporter r;
  r.status = [&ctx](const QString& text) { ctx.PostStatus(text); };
  r.progressRange = [&ctx](int maximum) {
    ctx.postToWindow([&ctx, maximum] {
      if (auto* bar = Ctl<QProgressBar>(ctx.window, 1005)) bar->setRange(0, maximum);
    });
  };
  r.progressPos = [&ctx](int position) {
    ctx.postToWindow([&ctx, position] {
      if (auto* bar = Ctl<QProgressBar>(ctx.window, 1005)) bar->setValue(position);
    });
  };
  return r;
}

}  // namespace

UpgradeUi::UpgradeUi(WindowContext& ctx, QObject* parent)
    : QObject(parent), ctx_(ctx), job_(*ctx.link, *ctx.worker, MakeReporter(ctx)) {
  // Registers the upgrade as the worker's job for kRunUpgrade; AfterSecondWait later sets that run
  // state.
  ctx_.worker->SetJob(kRunUpgrade, [this] { return job_.RunUpgrade(); });
  if (auto* b = Ctl<QPushButton>(ctx_.window, 1004)) connect(b, &QPushButton::clicked, this, &UpgradeUi::OnBnClickedOpenFirmware);
  if (auto* b = Ctl<QPushButton>(ctx_.window, 1002)) connect(b, &QPushButton::clicked, this, &UpgradeUi::OnBnClickedStartUpgrade);
}

QString UpgradeUi::ChooseHintText() { return tr("Please Open--》Device firmware(Model.kro)"); }

QString UpgradeUi::CloseQuestionText() {
  return tr("A firmware upgrade is running. Closing the window stops it, and the device stays in its "
      "upgrade loader until it is upgraded again; nothing is lost: start the tool and the upgrade "
      "again to finish it.\r\nClose anyway?");
}

void UpgradeUi::ReadFileError() {
  ctx_.dialogs->ShowMessage(ctx_.window, ReadFileErrText(), ProgramTitle(), UserDialogs::Icon::Error);
}

void UpgradeUi::OnBnClickedOpenFirmware() {
  // No device is needed to choose a file, but not while a job runs.
  if (ctx_.worker->runState() != kRunIdle || pending_) {
    ctx_.Message(BusyText());
    return;
  }
  const QString path = ctx_.dialogs->GetOpenFileName(ctx_.window, tr("Open"), QString(),
                                                     tr("Firmware file(*.kro)"));
  if (path.isEmpty()) return;

  const FirmwareChoice c = CheckFirmwareFile(path);
  // Name, size and type failures keep the earlier choice and its fields.
  switch (c.result) {
    case FirmwareChoice::Result::NameTooLong:
      // The start packet has no room for it: the earlier choice stays.
      ctx_.Message(NameTooLongText(c.name, static_cast<int>(c.nameBytes.size() - 1)));
      return;
    case FirmwareChoice::Result::TooLarge:
      ctx_.Message(ImageTooLargeText(c.size));
      return;
    case FirmwareChoice::Result::NotAFile:
      ctx_.Message(NotAFileText(c.path));
      return;
    case FirmwareChoice::Result::CannotOpen:
    case FirmwareChoice::Result::Ok:
      break;
  }
  m_firmwarePath = c.path;
  m_firmwareName = c.name;
  firmwareName = c.nameBytes;
  if (auto* e = Ctl<QPlainTextEdit>(ctx_.window, 1006)) e->setPlainText(m_firmwarePath);
  // A file that cannot be opened is still stored as the choice and the error is shown. The start
  // tries to load it again.
  if (c.result == FirmwareChoice::Result::CannotOpen) {
    ReadFileError();
    return;
  }
  ctx_.SetStatus(FirmwareSizeText(c.size));
}

void UpgradeUi::After(int ms, void (UpgradeUi::*step)(uint64_t)) {
  // The token is copied when the timer is set, so a step that fires after token_ has moved on does
  // nothing. The delay is scaled by the pacing.
  const uint64_t token = token_;
  QTimer::singleShot(ctx_.pacing->Scaled(ms), this, [this, step, token] { (this->*step)(token); });
}

void UpgradeUi::OnBnClickedStartUpgrade() {
  if (!ctx_.BusyGuard()) return;
  if (pending_) {
    ctx_.Message(BusyText());
    return;
  }
  // proceeding_ keeps beforeStart from being asked again when proceed re-enters this handler.
  // Without a chosen image the hook is skipped, and the first wait shows the hint instead.
  if (beforeStart && !proceeding_ && !m_firmwarePath.isEmpty()) {
    const bool takenOver = beforeStart([this] {
      proceeding_ = true;
      OnBnClickedStartUpgrade();
      proceeding_ = false;
    });
    if (takenOver) return;
  }
  ctx_.worker->SetRunState(kRunIdle);
  ctx_.worker->upgradeStep = kUpgradeNone;
  pending_ = true;
  // Bumping the token makes any timer still pending from an earlier start ignore itself.
  ++token_;
  After(300, &UpgradeUi::AfterFirstWait);
}

void UpgradeUi::AfterFirstWait(uint64_t token) {
  // Every exit below clears pending_, so a later click can start again.
  if (!pending_ || token != token_) return;
  if (m_firmwarePath.isEmpty()) {
    pending_ = false;
    ctx_.Message(ChooseHintText());
    return;
  }
  FirmwareLoad load = LoadFirmwareImage(m_firmwarePath);
  switch (load.result) {
    case FirmwareLoad::Result::CannotOpen:
      pending_ = false;
      ReadFileError();
      return;
    case FirmwareLoad::Result::TooLarge:   // the file grew since it was chosen
      pending_ = false;
      ctx_.Message(ImageTooLargeText(load.fileSize));
      return;
    case FirmwareLoad::Result::NotAFile:   // replaced since it was chosen
      pending_ = false;
      ctx_.Message(NotAFileText(m_firmwarePath));
      return;
    case FirmwareLoad::Result::ShortRead:
      // Sending what was read would leave the device with a cut image.
      pending_ = false;
      ctx_.dialogs->ShowMessage(ctx_.window, ShortReadText(static_cast<int64_t>(load.image.size()), load.fileSize),
                                ProgramTitle(), UserDialogs::Icon::Error);
      return;
    case FirmwareLoad::Result::Ok:
      break;
  }
  ctx_.SetStatus(FirmwareLoadedText(load.fileSize));
  // The image is moved into the job together with the NUL-closed name bytes.
  job_.SetImage(std::move(load.image), firmwareName);
  After(1000, &UpgradeUi::AfterSecondWait);
}

void UpgradeUi::AfterSecondWait(uint64_t token) {
  if (!pending_ || token != token_) return;
  pending_ = false;
  ctx_.worker->mcuMode = MCU_MODE_APP;
  ctx_.worker->upgradeStep = kUpgradeStart;
  // The run state is set last, after the mode and step the job starts from.
  ctx_.worker->SetRunState(kRunUpgrade);
}

void UpgradeUi::CancelPendingStart() {
  pending_ = false;
  // Bumping the token stops whichever wait is still pending.
  ++token_;
}

bool UpgradeUi::ConfirmClose() {
  // Only a running or pending upgrade asks; any other state lets the window close at once.
  if (ctx_.worker->runState() != kRunUpgrade && !pending_) return true;
  return ctx_.dialogs->AskYesNo(ctx_.window, CloseQuestionText(), StandardCaption());
}

}  // namespace dalvo
