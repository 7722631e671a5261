#pragma once
// "Serial hardware settings" and "DMX512 Settings": write and read the serial
// and general settings, the function check boxes and the groups they switch,
// and the two address fields.
#include <QObject>

namespace dalvo {

struct WindowContext;
namespace config {
class ConfigTarget;
}

class SerialSettingsUi : public QObject {
  Q_OBJECT
 public:
  explicit SerialSettingsUi(WindowContext& ctx, QObject* parent = nullptr);

  // Where Send->Modify and Read Settings go in file mode (null: the device only).
  config::ConfigTarget* target = nullptr;

  // The message shown when edit 1045 holds no number from 0 to 65535.
  static QString BaseAddressRangeText();

 public slots:
  void OnBnClickedSendSerial();
  void OnBnClickedReadSerial();   // also start-up's last step
  void OnBnClickedModbusEnable();
  void OnBnClickedSwitchInputEnable();
  void OnBnClickedMasterEnable();
  void OnEnChangeRs485Address();
  void OnEnChangeDmxAddress();

  void EnableSwitchControls(bool enable);
  void EnableStreamControls(bool enable);
  void EnableModbusControls(bool enable);

 private:
  WindowContext& ctx_;
};

}  // namespace dalvo
