#pragma once
// The "Upgrade Firmware control" group: choosing the image file (1004), starting
// the upgrade (1002), the path field 1006 and the progress bar 1005. The start's
// waits run as timers, so the window never freezes; the transfer runs on the
// device worker and reports by posting to the window.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "firmware/upgrade_job.h"

namespace dalvo {

struct WindowContext;

class UpgradeUi : public QObject {
  Q_OBJECT
 public:
  explicit UpgradeUi(WindowContext& ctx, QObject* parent = nullptr);

  // The chosen image: its full path, its file name, and the name as the device
  // gets it (code-page bytes and a NUL).
  QString m_firmwarePath;
  QString m_firmwareName;
  QByteArray firmwareName;
  int firmwareNameLen() const { return static_cast<int>(firmwareName.size()); }

  UpgradeJob& job() { return job_; }
  // True between a start's click and the moment it hands the job to the worker.
  bool startPending() const { return pending_; }

  // Asked before the main window closes: while an upgrade runs (or is about to)
  // the user confirms. True when the window may close.
  bool ConfirmClose();

  // Asked at a start with an image chosen, before anything else: returns true
  // when it has taken the start over (it calls proceed to go on, e.g. after a
  // backup), false to go on at once.
  std::function<bool(std::function<void()> proceed)> beforeStart;

  static QString ChooseHintText();   // "Please Open--》Device firmware(Model.kro)"
  static QString CloseQuestionText();

 public slots:
  void OnBnClickedOpenFirmware();
  void OnBnClickedStartUpgrade();
  // "Reset Device": a start still waiting does not go on.
  void CancelPendingStart();

 private:
  void AfterFirstWait(uint64_t token);
  void AfterSecondWait(uint64_t token);
  void After(int ms, void (UpgradeUi::*step)(uint64_t));
  void ReadFileError();

  WindowContext& ctx_;
  UpgradeJob job_;
  bool pending_ = false;
  bool proceeding_ = false;   // the start goes on after beforeStart
  uint64_t token_ = 0;   // a start's steps go on only while it is the current one
};

}  // namespace dalvo
