#pragma once
// The "Build..." dialog: one command made from a MIDI message, a Modbus RTU
// write request, a text or raw bytes with a check value, shown as its bytes and
// its reading while it is made, and checked against the edited line's command
// area before it is added.
#include <QDialog>
#include <QString>

#include "cmdlist/command_builder.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace dalvo {

class CommandBuilderDialog : public QDialog {
  Q_OBJECT

 public:
  // lineText: the edited line's text the command is added to; the limit and
  // firmware version number decide what fits.
  CommandBuilderDialog(QWidget* parent, QString lineText, int cmdAreaLimit, int firmwareVersion);

  // The command of the page shown, as the controls give it now.
  BuiltCommand Build() const;
  // The line's text with the command added (valid once accepted).
  QString resultText() const { return addition_.text; }

  // Accepts only a command that is added: one that does not fit, or cannot be
  // built, leaves the dialog open and the line as it was.
  void accept() override;

 private:
  void Refresh();
  QWidget* MidiPage();
  QWidget* ModbusPage();
  QWidget* TextPage();
  QWidget* HexPage();
  BuiltCommand BuildMidiCommand() const;
  BuiltCommand BuildModbusCommand() const;

  QString lineText_;
  int limit_;
  int firmwareVersion_;
  LineAddition addition_;

  QTabWidget* kinds_ = nullptr;
  QComboBox* midiKind_ = nullptr;
  QSpinBox* midiChannel_ = nullptr;
  QLabel* midiData1Label_ = nullptr;
  QLineEdit* midiData1_ = nullptr;
  QLabel* midiData2Label_ = nullptr;
  QSpinBox* midiData2_ = nullptr;
  QSpinBox* modbusSlave_ = nullptr;
  QComboBox* modbusFunction_ = nullptr;
  QComboBox* modbusForm_ = nullptr;
  QLineEdit* modbusAddress_ = nullptr;
  QLabel* modbusProtocolAddress_ = nullptr;
  QLineEdit* modbusValues_ = nullptr;
  QLineEdit* text_ = nullptr;
  QComboBox* textEnding_ = nullptr;
  QLineEdit* hexBytes_ = nullptr;
  QComboBox* hexCheck_ = nullptr;
  QLabel* bytes_ = nullptr;
  QLabel* reading_ = nullptr;
  QLabel* fit_ = nullptr;
  QPushButton* add_ = nullptr;
};

}  // namespace dalvo
