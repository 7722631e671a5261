#pragma once
// The buttons that act on the device as a whole: "Reset Device" (1001), "Read
// MCU-ID" (1017), "Read MCU-Mode" (1018), "Restore factory settings" (1062).
// Each runs one short exchange on the window thread and shows the outcome in the
// status field 1000.
#include <QObject>

namespace dalvo {

struct WindowContext;

class MaintenanceUi : public QObject {
  Q_OBJECT
 public:
  explicit MaintenanceUi(WindowContext& ctx, QObject* parent = nullptr);

 signals:
  // "Reset Device" was pressed: every job and pending request is cancelled.
  void resetRequested();

 public slots:
  void OnBnClickedResetDevice();
  void OnBnClickedReadMcuId();
  void OnBnClickedReadMcuMode();
  void OnBnClickedRestoreFactory();

 private:
  WindowContext& ctx_;
};

}  // namespace dalvo
