#pragma once
// "Switch Input --To-->RS485/232 Command/Scene Settings": write and read the
// switch settings of K1..K3, and show a scene on the device when one is chosen.
#include <QObject>

#include "config/switch_setting.h"

namespace dalvo {

struct WindowContext;
namespace config {
class ConfigTarget;
}

class SwitchSettingsUi : public QObject {
  Q_OBJECT
 public:
  explicit SwitchSettingsUi(WindowContext& ctx, QObject* parent = nullptr);

  // Where Send->Modify and Read Settings go in file mode (null: the device only).
  config::ConfigTarget* target = nullptr;

  // The record as last built or read.
  const MySwitchSetting& switchSetting() const { return switchSetting_; }

 public slots:
  void OnBnClickedSendSwitch();
  void OnBnClickedReadSwitch();
  // A scene box (1109..1114) was chosen by the user.
  void OnCbnSelchangeScene(int controlId);

 private:
  WindowContext& ctx_;
  MySwitchSetting switchSetting_;
};

}  // namespace dalvo
