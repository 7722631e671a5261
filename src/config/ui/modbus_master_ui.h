#pragma once
// "DMX512--to-->Modbus RTU Master Mode": write and read the Modbus master settings.
#include <QObject>

#include "config/modbus_master.h"

namespace dalvo {

struct WindowContext;
namespace config {
class ConfigTarget;
}

class ModbusMasterUi : public QObject {
  Q_OBJECT
 public:
  explicit ModbusMasterUi(WindowContext& ctx, QObject* parent = nullptr);

  // Where Send->Modify and Read Settings go in file mode (null: the device only).
  config::ConfigTarget* target = nullptr;

  // The values of the last write, as far as its checks got.
  const MyModbusMaster& modbusMaster() const { return modbusMaster_; }

  // The message shown when edit 1125 holds more than 16 bits.
  static QString IntervalRangeText();

 public slots:
  void OnBnClickedSendModbusMaster();
  void OnBnClickedReadModbusMaster();

 private:
  WindowContext& ctx_;
  MyModbusMaster modbusMaster_;
};

}  // namespace dalvo
