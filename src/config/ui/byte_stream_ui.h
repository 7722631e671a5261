#pragma once
// "DMX512--To-->RS485/232 Byte stream format Custom": the format of the byte
// stream the device emits, its field rules, and the sample packet.
#include <QObject>

#include "config/dmx_to_uart.h"

namespace dalvo {

struct WindowContext;
namespace config {
class ConfigTarget;
}

class ByteStreamUi : public QObject {
  Q_OBJECT
 public:
  explicit ByteStreamUi(WindowContext& ctx, QObject* parent = nullptr);

  // Where Send->Modify and Read Settings go in file mode (null: the device only).
  config::ConfigTarget* target = nullptr;

  const MyDmxToUart& dmxToUart() const { return dmxToUart_; }

 public slots:
  void OnEnChangeSyncHead();
  void OnEnChangeTotalChannels();
  void OnCbnSelchangeStartChannel();
  void OnEnChangeSendInterval();
  void OnEnChangeChannelValues();
  void OnBnClickedSetDmxToUart();
  void OnBnClickedReadDmxToUart();
  void OnBnClickedCreateByteStream();

 private:
  // Cuts the text of a hex edit at its first character that is not a blank or
  // a hex digit. Returns true when the text was cut (and put back).
  bool CutAtIllegalCharacter(int editId);
  // Fills the record from the controls. Returns false, with a message and the
  // record unchanged, when the head holds more bytes than the device sends.
  bool FillRecordFromControls();

  WindowContext& ctx_;
  MyDmxToUart dmxToUart_;
};

}  // namespace dalvo
