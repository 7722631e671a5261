#pragma once
// The buttons that act on the device as a whole: "Reset Device" (1001), "Read
// MCU-ID" (1017), "Read MCU-Mode" (1018), "Restore factory settings" (1062).
// Each runs one short exchange on the window thread and shows the outcome in the
// status field 1000.
#include <QObject>
#include <functional>

namespace dalvo {

struct WindowContext;

class MaintenanceUi : public QObject {
  Q_OBJECT
 public:
  explicit MaintenanceUi(WindowContext& ctx, QObject* parent = nullptr);

  // Asked when the factory reset has been confirmed: returns true when it has
  // taken the reset over (it calls proceed to go on, e.g. after a backup).
  std::function<bool(std::function<void()> proceed)> beforeFactoryReset;

 signals:
  // "Reset Device" was pressed: every job and pending request is cancelled.
  void resetRequested();

 public slots:
  void OnBnClickedResetDevice();
  void OnBnClickedReadMcuId();
  void OnBnClickedReadMcuMode();
  void OnBnClickedRestoreFactory();

 private:
  void FactoryReset(bool afterBackup);

  WindowContext& ctx_;
};

}  // namespace dalvo
